/*
 * Lays out a ticket from top to bottom on a drawing device, measuring text in device pixels to
 * wrap and align it. The line, divider, QR and item methods start at curY and move it down, so
 * they must be called in the order of the paper; drawText draws where it is told and leaves curY
 * to its caller. Fonts are created through the renderer and live as long as it does, so the device
 * must outlive the renderer.
 */
#include "printing/dibujo/renderer.h"

#include <fmt/format.h>
#include <qrencode.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo {

namespace {

int redondear(double x) { return static_cast<int>(std::lround(x)); }  // halves away from zero

// Millimetres to pixels, never below 8: at 203 dpi, 10 mm gives 80, while 0 mm gives 8.
int margenPx(int dpi, long long mm) { return std::max(8, redondear(dpi * static_cast<double>(mm) / 25.4)); }

bool esBlanco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The views point into `t`, so its text must outlive the result.
std::vector<std::string_view> palabras(std::string_view t) {
  std::vector<std::string_view> r;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && esBlanco(t[i])) ++i;
    std::size_t ini = i;
    while (i < t.size() && !esBlanco(t[i])) ++i;
    if (i > ini) r.push_back(t.substr(ini, i - ini));
  }
  return r;
}

// A run of symbols that marks a line ("===", "***", ">>", "-"): it stays
// with the word beside it.
bool esMarca(std::string_view p) {
  return !p.empty() && p.find_first_not_of("=*->#") == std::string_view::npos;
}

// The words of a line grouped into what never breaks apart: a bracketed
// group ("[Ronda 1]") and a marker with its neighbour ("=== COMANDA").
std::vector<std::string> unidades(std::string_view t) {
  const auto ps = palabras(t);
  std::vector<std::string> r;
  bool pegar = false;  // the next unit joins the last one (a marker before it)
  for (std::size_t i = 0; i < ps.size(); ++i) {
    std::string u(ps[i]);
    // Takes words up to the one holding the closing bracket; if none closes it, the rest of the
    // text becomes one unit.
    if (u.front() == '[' && u.find(']') == std::string::npos)
      while (i + 1 < ps.size()) {
        u += ' ';
        u += ps[++i];
        if (ps[i].find(']') != std::string_view::npos) break;
      }
    const bool marca = esMarca(u);
    // A marker joins the word after it, and a last marker joins what came before: "=== COMANDA
    // ===" ends as a single unit.
    if ((pegar || (marca && i + 1 == ps.size())) && !r.empty()) {
      r.back() += ' ' + u;
      pegar = false;
      continue;
    }
    r.push_back(std::move(u));
    pegar = marca;
  }
  return r;
}

// The bytes of the code point that starts at `i` of `t`.
std::size_t largoCodigo(std::string_view t, std::size_t i) {
  // UTF-8 continuation bytes have 10 as their top bits, so counting them keeps an accented letter
  // whole when a word is split.
  std::size_t n = 1;
  while (i + n < t.size() && (static_cast<unsigned char>(t[i + n]) & 0xC0) == 0x80) ++n;
  return n;
}

}  // namespace

// The device's own reason goes to the log. The caller gets a general message but the original
// error kind, which it can still act on.
Resultado<std::unique_ptr<DispositivoDibujo>> openPrinterDC(impresion::ColaImpresion& cola,
                                                             const std::string& impresora) {
  if (impresora.empty()) return fallo("no hay impresora configurada", TipoError::Validacion);
  auto d = cola.abrirDispositivo(impresora);
  if (!d) {
    logf("[Impresion] {}", d.error().mensaje);
    return fallo(fmt::format("error al conectar con impresora del sistema '{}'", impresora), d.error().tipo);
  }
  return d;
}

// A device that reports no resolution or width gets the defaults. The margins are computed from
// dpiY, so the class must declare dpiY before them.
GDITicketRenderer::GDITicketRenderer(DispositivoDibujo& d, std::string_view cara, long long escala,
                                     long long izquierdaMm, long long derechaMm)
    : hdc(d),
      dpiY(d.resolucion() > 0 ? d.resolucion() : kDpiPorDefecto),
      pageWidth(d.ancho() > 0 ? d.ancho() : kAnchoPorDefecto),
      fontFamily(cara.empty() ? "Arial" : std::string(cara)),
      scalePct(static_cast<int>(std::clamp(escala, 50LL, 200LL))),
      leftMargin(margenPx(dpiY, izquierdaMm)),
      rightMargin(margenPx(dpiY, derechaMm)) {}

// Releases the fonts in reverse order of creation, through the device, which must still exist.
GDITicketRenderer::~GDITicketRenderer() {
  for (auto f = fuentes_.rbegin(); f != fuentes_.rend(); ++f) hdc.liberarFuente(*f);
}

std::unique_ptr<GDITicketRenderer> NewGDITicketRenderer(DispositivoDibujo& hdc, std::string_view cara,
                                                        long long escala, long long izquierdaMm,
                                                        long long derechaMm) {
  return std::make_unique<GDITicketRenderer>(hdc, cara, escala, izquierdaMm, derechaMm);
}

GDITicketRenderer::Fuente GDITicketRenderer::createFontPoint(bool negrita, double puntos) {
  // A point is 1/72 inch: 10 points at 100 percent and 203 dpi give 28 pixels. Small results are
  // raised to 10.
  const int px = std::max(10, redondear(puntos * (scalePct / 100.0) * dpiY / 72.0));
  const Fuente f = hdc.crearFuente(px, negrita ? 900 : 800, fontFamily);
  fuentes_.push_back(f);
  return f;
}

gdiSize GDITicketRenderer::measureText(std::string_view texto, Fuente f) {
  // Empty text, or text holding a NUL byte, measures as zero; drawText refuses the same texts, so
  // measuring and drawing agree.
  if (texto.empty() || texto.find('\0') != std::string_view::npos) return {};
  auto m = hdc.medir(texto, f);
  return {m.ancho, m.alto};
}

int GDITicketRenderer::drawText(std::string_view texto, int x, int y, Fuente f) {
  // Past the page's height limit nothing is drawn and the height is 0.
  if (texto.empty() || texto.find('\0') != std::string_view::npos || y > kAltoMaximoPagina) return 0;
  hdc.texto(x, y, f, texto);
  return measureText(texto, f).cy;
}

// Lines within `maximo` at word boundaries; a unit wider than the line is
// split into its words, and a word wider than the line by characters, so
// the paper shows every word.
std::vector<std::string> GDITicketRenderer::wrapText(std::string_view texto, int maximo, Fuente f) {
  auto us = unidades(texto);
  // Blank text comes back as one line, so the result is never empty and drawItemRow can take its
  // front().
  if (us.empty()) return {std::string(texto)};
  std::vector<std::string> lineas;
  std::string actual;
  const auto cabe = [&](const std::string& t) { return measureText(t, f).cx <= maximo; };
  // A piece that fits no line alone: its words, or its characters.
  std::function<void(const std::string&)> poner = [&](const std::string& u) {
    std::string candidata = actual.empty() ? u : actual + " " + u;
    if (cabe(candidata)) {
      actual = std::move(candidata);
      return;
    }
    // The piece does not fit after the current line, so that line is closed and the piece is tried
    // alone on a new one.
    if (!actual.empty()) {
      lineas.push_back(std::move(actual));
      actual.clear();
      if (cabe(u)) {
        actual = u;
        return;
      }
    }
    if (u.find(' ') != std::string::npos) {
      // Each word goes through the same steps again. A word holds no blank, so the recursion goes
      // no deeper.
      for (auto p : palabras(u)) poner(std::string(p));
      return;
    }
    std::string trozo;
    for (std::size_t i = 0; i < u.size();) {
      const std::size_t n = largoCodigo(u, i);
      std::string mas = trozo + u.substr(i, n);
      // Each line takes at least one character, even one wider than `maximo`; without the empty
      // test a blank line would be stored.
      if (!trozo.empty() && !cabe(mas)) {
        lineas.push_back(std::move(trozo));
        mas = u.substr(i, n);
      }
      trozo = std::move(mas);
      i += n;
    }
    // The last part stays open, so following words can share its line.
    actual = std::move(trozo);
  };
  for (const auto& u : us) poner(u);
  lineas.push_back(std::move(actual));
  return lineas;
}

void GDITicketRenderer::drawCentered(std::string_view texto, Fuente f) {
  for (const auto& linea : wrapText(texto, usable(), f)) {
    // Centred on the whole page width, not between the margins: a 200-pixel line on a 576-pixel
    // page starts at 188. The left margin is the lowest start.
    const int x = std::max(leftMargin, (pageWidth - measureText(linea, f).cx) / 2);
    curY += avance(drawText(linea, x, curY, f));
  }
}

void GDITicketRenderer::drawKeyValue(std::string_view etiqueta, std::string_view valor, Fuente f) {
  const auto e = measureText(etiqueta, f);
  const auto v = measureText(valor, f);
  const int derecha = pageWidth - rightMargin;
  drawText(etiqueta, leftMargin, curY, f);
  // Both share a line only if 12 pixels remain between them. Otherwise the value goes below,
  // right-aligned, and one wider than the line starts at the left margin without wrapping.
  if (e.cx + v.cx + 12 <= usable()) {
    drawText(valor, derecha - v.cx, curY, f);
    curY += avance(std::max(e.cy, v.cy));
    return;
  }
  curY += e.cy + 2;
  drawText(valor, std::max(leftMargin, derecha - v.cx), curY, f);
  curY += avance(v.cy);
}

void GDITicketRenderer::drawDivider() {
  curY += 4;
  // On a full page the line is left out, but curY still moves.
  if (!llena()) hdc.linea(leftMargin, curY, pageWidth - rightMargin, curY, 2);
  curY += 6;
}

void GDITicketRenderer::drawQRCode(std::string_view texto) {
  if (recortarEspacios(texto).empty() || llena()) return;
  const std::string t(texto);
  // Version 0 lets the library pick the smallest symbol that holds the text, with error correction
  // level M. A null result means it could not be encoded, and nothing is drawn.
  QRcode* qr = QRcode_encodeString8bit(t.c_str(), 0, QR_ECLEVEL_M);
  if (!qr) return;
  // The encoder leaves out the quiet zone: four light modules on each side.
  constexpr int kBorde = 4;
  const int interior = qr->width;
  const int n = interior + 2 * kBorde;
  auto oscuro = [&](int fila, int col) {
    fila -= kBorde;
    col -= kBorde;
    // The lowest bit of each module byte tells dark from light; positions in the border count as
    // light.
    return fila >= 0 && col >= 0 && fila < interior && col < interior && (qr->data[fila * interior + col] & 1);
  };
  // The module side in pixels, kept from 6 to 10: 203 dpi gives 8. A code wider than the line is
  // shrunk next, so 29 modules in 200 pixels use 6.
  int m = std::clamp(redondear(dpiY / 72.0 * 2.8), 6, 10);
  if (n * m > usable()) m = usable() / n;
  const int x0 = std::max(leftMargin, (pageWidth - n * m) / 2);
  const int y0 = curY + 8;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n;) {
      if (!oscuro(i, j)) {
        ++j;
        continue;
      }
      // Joins neighbouring dark modules of a row into one rectangle, which saves device calls and
      // leaves no seams between them.
      int k = j;
      while (k < n && oscuro(i, k)) ++k;
      hdc.rellenar(x0 + j * m, y0 + i * m, (k - j) * m, m);
      j = k;
    }
  }
  QRcode_free(qr);
  curY += 8 + n * m + 6;
}

void GDITicketRenderer::drawItemRow(std::string_view cantidad, std::string_view nombre, std::string_view monto,
                                    std::string_view monto2, Fuente f, Fuente fMonto) {
  // The added blank is measured with the quantity, so it makes the gap before the name.
  const std::string cant = std::string(cantidad) + " ";
  const auto a = measureText(monto, fMonto);
  const auto q = measureText(cant, f);
  // The name gets what the quantity, the amount and a 12-pixel gap leave, but at least 80 pixels.
  const auto lineas = wrapText(nombre, std::max(80, usable() - a.cx - q.cx - 12), f);
  const int derecha = pageWidth - rightMargin;
  drawText(cant, leftMargin, curY, f);
  drawText(lineas.front(), leftMargin + q.cx, curY, f);
  drawText(monto, derecha - a.cx, curY, fMonto);
  // The first name line uses the quantity's font, so the taller of quantity and amount sets the
  // step down. Further name lines keep the same indent.
  curY += avance(std::max(q.cy, a.cy));
  for (std::size_t i = 1; i < lineas.size(); ++i) curY += avance(drawText(lineas[i], leftMargin + q.cx, curY, f));
  // The second amount goes below the whole name, right-aligned in the name's font, so it is
  // measured with `f` and not `fMonto`.
  if (!monto2.empty()) curY += avance(drawText(monto2, derecha - measureText(monto2, f).cx, curY, f));
}

}  // namespace tarvo
