#pragma once
// A drawn page as cairo keeps it: a recording surface in device pixels with
// its own pango context and layout (one per document, never shared between
// threads), turned at the end into one PDF page in memory.
#include <memory>
#include <string>
#include <string_view>

#include "platform/impresion/dispositivo.h"

namespace tarvo::impresion {

class LienzoCairo {
 public:
  LienzoCairo();
  ~LienzoCairo();
  LienzoCairo(const LienzoCairo&) = delete;
  LienzoCairo& operator=(const LienzoCairo&) = delete;

  // pango font descriptions of an absolute pixel size, antialiasing off.
  int crearFuente(int px, int peso, const std::string& cara);
  void liberarFuente(int fuente);
  // pango's logical extents of the whole text.
  Medida medir(std::string_view texto, int fuente);
  void texto(int x, int y, int fuente, std::string_view texto);
  void linea(int x1, int y1, int x2, int y2, int grosor);
  void rellenar(int x, int y, int ancho, int alto);

  // The recording replayed onto one page `d.ancho` × `d.alto` pixels at
  // `d.dpi` (points = pixels × 72 ÷ dpi). Empty when cairo fails.
  std::string pdf(const Disposicion& d);

 private:
  struct Estado;
  std::unique_ptr<Estado> e_;
};

// A device that draws on a cairo recording; what becomes of the page at
// the end of the document is each device's own.
class DispositivoCairo : public DispositivoDibujo {
 public:
  int crearFuente(int px, int peso, const std::string& cara) override { return lienzo_.crearFuente(px, peso, cara); }
  void liberarFuente(int f) override { lienzo_.liberarFuente(f); }
  Medida medir(std::string_view t, int f) override { return lienzo_.medir(t, f); }
  void texto(int x, int y, int f, std::string_view t) override { lienzo_.texto(x, y, f, t); }
  void linea(int x1, int y1, int x2, int y2, int g) override { lienzo_.linea(x1, y1, x2, y2, g); }
  void rellenar(int x, int y, int w, int h) override { lienzo_.rellenar(x, y, w, h); }

 protected:
  LienzoCairo lienzo_;
};

}  // namespace tarvo::impresion
