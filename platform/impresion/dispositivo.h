#pragma once
// What a drawn page is drawn on: one document of one page on one printer,
// in device pixels from the top-left corner, text measured and drawn in
// fonts the device makes. On a till it is a cairo recording sent to CUPS as
// a PDF at the end of the document; in capture mode a recording of the
// calls written into the capture folder.
//
// A device serves one document on one thread. A document reaches the
// printer only at its end, so only the start and the end report failures;
// the drawing calls do not.
#include <memory>
#include <string>
#include <string_view>

#include "platform/resultado.h"

namespace tarvo::impresion {

struct Medida {
  int ancho = 0;
  int alto = 0;
};

// How the finished page was laid out: its resolution, its width and its
// height (the final cursor), all as the renderer used them.
struct Disposicion {
  int dpi = 0;
  int ancho = 0;
  int alto = 0;
};

class DispositivoDibujo {
 public:
  // A document started and not ended is cancelled.
  virtual ~DispositivoDibujo() = default;

  // What the printer reports; 0 when it does not say.
  virtual int resolucion() const = 0;
  virtual int ancho() const = 0;

  // The job in the queue, under `titulo`.
  virtual Resultado<void> iniciarDocumento(const std::string& titulo) = 0;
  virtual void iniciarPagina() = 0;
  virtual void terminarPagina() = 0;
  // Sends the page and returns once it has printed, or why it did not.
  virtual Resultado<void> terminarDocumento(const Disposicion& d) = 0;

  // `px` is the height of a character; `peso` 100–1000. Ids start at 1;
  // 0 draws and measures as nothing.
  virtual int crearFuente(int px, int peso, const std::string& cara) = 0;
  virtual void liberarFuente(int fuente) = 0;
  // The whole text on one line: its width and its full line height.
  virtual Medida medir(std::string_view texto, int fuente) = 0;
  // (x, y) is the text's top-left corner.
  virtual void texto(int x, int y, int fuente, std::string_view texto) = 0;
  virtual void linea(int x1, int y1, int x2, int y2, int grosor) = 0;
  // A black rectangle.
  virtual void rellenar(int x, int y, int ancho, int alto) = 0;
};

// fontconfig's set-up, done once at start-up before any task draws; later
// calls do nothing.
void prepararFuentes();

}  // namespace tarvo::impresion
