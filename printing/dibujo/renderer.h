#pragma once
// The drawn-page renderer: one document laid out top to bottom in device
// pixels with a single cursor. Every operation starts at the cursor and
// moves it down; nothing is shared between documents, so pages may be
// drawn at once from several tasks.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/impresion/cola.h"
#include "platform/impresion/dispositivo.h"
#include "platform/resultado.h"

namespace tarvo {

// What a device reports as 0 is laid out at these.
inline constexpr int kDpiPorDefecto = 203;
inline constexpr int kAnchoPorDefecto = 575;
// The longest page drawn, in pixels (about 7 m at 203 dpi): below it
// nothing is drawn, so no input makes a page cost more than a few MB.
inline constexpr int kAltoMaximoPagina = 60000;

using DispositivoDibujo = impresion::DispositivoDibujo;

// The device on the named printer: "no hay impresora configurada" for an
// empty name, "error al conectar con impresora del sistema '%s'" for one the
// spooler cannot open (the reason goes to the log).
Resultado<std::unique_ptr<DispositivoDibujo>> openPrinterDC(impresion::ColaImpresion& cola,
                                                             const std::string& impresora);

struct gdiSize {
  int cx = 0;
  int cy = 0;
};

class GDITicketRenderer {
 public:
  using Fuente = int;  // a device font id; 0 draws nothing

  // `hdc` outlives the renderer, which releases its fonts (the last made
  // first) when it goes.
  GDITicketRenderer(DispositivoDibujo& hdc, std::string_view cara, long long escala, long long izquierdaMm,
                    long long derechaMm);
  ~GDITicketRenderer();
  GDITicketRenderer(const GDITicketRenderer&) = delete;
  GDITicketRenderer& operator=(const GDITicketRenderer&) = delete;

  // px = round(pt × scale/100 × dpi/72), at least 10; weight 900 bold, 800 not.
  Fuente createFontPoint(bool negrita, double puntos);
  // An empty text, or one holding a NUL, measures 0 × 0 and draws nothing;
  // so does drawText below the longest page.
  gdiSize measureText(std::string_view texto, Fuente f);
  int drawText(std::string_view texto, int x, int y, Fuente f);
  // Greedy, at single spaces; a word wider than `maximo` stays whole.
  std::vector<std::string> wrapText(std::string_view texto, int maximo, Fuente f);

  void drawCentered(std::string_view texto, Fuente f);
  void drawKeyValue(std::string_view etiqueta, std::string_view valor, Fuente f);
  void drawDivider();
  void drawQRCode(std::string_view texto);
  void drawItemRow(std::string_view cantidad, std::string_view nombre, std::string_view monto,
                   std::string_view monto2, Fuente f, Fuente fMonto);

  int usable() const { return pageWidth - leftMargin - rightMargin; }
  bool llena() const { return curY > kAltoMaximoPagina; }
  // The page's height: the cursor, at most the longest page.
  int alto() const { return std::min(curY, kAltoMaximoPagina); }
  // The cursor's move after a line of height h.
  static int avance(int h) { return h + std::max(2, h / 5); }

  DispositivoDibujo& hdc;
  int dpiY;
  int pageWidth;
  int curY = 12;
  std::string fontFamily;
  int scalePct;
  int leftMargin;
  int rightMargin;

 private:
  std::vector<Fuente> fuentes_;
};

std::unique_ptr<GDITicketRenderer> NewGDITicketRenderer(DispositivoDibujo& hdc, std::string_view cara,
                                                        long long escala, long long izquierdaMm,
                                                        long long derechaMm);

}  // namespace tarvo
