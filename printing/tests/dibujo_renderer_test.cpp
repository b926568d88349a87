// The renderer's layout on the capture device, whose fixed metric makes
// every width exact: a code point is round(0.6 × px) wide, a text px high.
#include <gtest/gtest.h>
#include <qrencode.h>

#include <string>
#include <vector>

#include "printing/dibujo/margenes.h"
#include "printing/dibujo/renderer.h"
#include "printing/tests/dibujo_entorno.h"

namespace tarvo {
namespace {

using nlohmann::json;
using pruebas::Captura;
using pruebas::Hoja;
using pruebas::opsDe;

// Drives the ticket renderer against a capture device and compares the recorded calls with
// positions worked out by hand; margin parsing is checked on its own first. A drawing case builds
// a Captura, opens a Hoja on it, makes fonts and draws, then reads curY. Calling terminar() closes
// the page and document, and only then are the recorded operations read back as JSON. Unless a
// case sets its own device or margins, the page is 575 px wide, the margins are 8 and 80 px and
// drawing starts at y = 12.
TEST(ParseMargenes, Tabla) {
  // A field of the wrong type falls back to its own default without spoiling the rest: "10" as a
  // string leaves izquierda at 0 while derecha still becomes 7. Text that does not parse, or is no
  // object, gives all four defaults, even when a field was readable before the cut. Negative
  // numbers pass through here; the renderer is what bounds them.
  struct {
    const char* texto;
    MargenesJSON esperado;
  } casos[] = {
      {"", {0, 10, 0, 10}},
      {R"({"arriba":3,"abajo":4,"izquierda":5,"derecha":6})", {3, 4, 5, 6}},
      {R"({"ARRIBA":1,"Abajo":2,"iZqUiErDa":3,"Derecha":4})", {1, 2, 3, 4}},
      {R"({"izquierda":"10","derecha":7})", {0, 10, 0, 7}},
      {R"({"izquierda":10.5,"derecha":7})", {0, 10, 0, 7}},
      {R"({"izquierda":-5,"derecha":-1})", {0, 10, -5, -1}},
      {R"({"derecha":3})", {0, 10, 0, 3}},
      {"no es json", {0, 10, 0, 10}},
      {"[1,2,3]", {0, 10, 0, 10}},
      {R"({"izquierda":4)", {0, 10, 0, 10}},
  };
  for (const auto& c : casos) {
    auto m = parseMargenes(c.texto);
    EXPECT_EQ(std::tie(m.Arriba, m.Abajo, m.Izquierda, m.Derecha),
              std::tie(c.esperado.Arriba, c.esperado.Abajo, c.esperado.Izquierda, c.esperado.Derecha))
        << c.texto;
  }
}

// A device reporting 0 gets 203 dpi and 575 px. Margins are millimetres turned into pixels with a
// floor of 8 px: 10 mm at 203 dpi is 10 × 203 / 25.4 = 79.9, so 80, and −5 gives 8. The scale is
// held between 50 and 200: scales 0 and 30 both draw 10 pt at 14 px, and 250 draws it at 56 px.
TEST(GDITicketRenderer, DispositivoMargenesYEscala) {
  struct {
    const char* nombre;
    int dpi, ancho;
    long long escala, izq, der;
    int dpiY, pageWidth, left, right, px10;  // px10: the size of a 10 pt font
  } casos[] = {
      {"el dispositivo no dice nada", 0, 0, 100, 0, 10, 203, 575, 8, 80, 28},
      {"lo que dice el dispositivo", 300, 850, 100, 0, 10, 300, 850, 8, 118, 42},
      {"márgenes de 10 mm", 0, 0, 100, 10, 10, 203, 575, 80, 80, 28},
      {"márgenes negativos", 0, 0, 100, -5, -1, 203, 575, 8, 8, 28},
      {"escala 0", 0, 0, 0, 0, 10, 203, 575, 8, 80, 14},
      {"escala 30", 0, 0, 30, 0, 10, 203, 575, 8, 80, 14},
      {"escala 250", 0, 0, 250, 0, 10, 203, 575, 8, 80, 56},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Captura captura({"caja"}, "", c.dpi, c.ancho);
    Hoja h(captura, c.escala, c.izq, c.der);
    EXPECT_EQ(std::tie(h.r->dpiY, h.r->pageWidth, h.r->leftMargin, h.r->rightMargin),
              std::tie(c.dpiY, c.pageWidth, c.left, c.right));
    h.r->createFontPoint(false, 10);
    // One point is about 3 px at 203 dpi and under 6 px even at double scale, so each case lands
    // on the 10 px minimum.
    h.r->createFontPoint(true, 1);  // below the floor
    auto ops = h.terminar();
    // The document's JSON is read after terminar(), which passes the renderer's resolution and
    // width to the device as it closes.
    auto doc = captura.documento(1);
    EXPECT_EQ(doc["dpi"], c.dpiY);
    EXPECT_EQ(doc["width"], c.pageWidth);
    auto fuentes = opsDe(ops, "font");
    ASSERT_EQ(fuentes.size(), 2u);
    // The whole object is compared, so an added or missing key fails too. The flag of
    // createFontPoint picks the weight: 800 for false, 900 for true.
    EXPECT_EQ(fuentes[0], (json{{"op", "font"}, {"id", 1}, {"px", c.px10}, {"weight", 800}, {"face", "Arial"}}));
    EXPECT_EQ(fuentes[1]["px"], 10);
    EXPECT_EQ(fuentes[1]["weight"], 900);
  }
}

// Pixels are points × 203 / 72, rounded to the nearest: 14 pt is 39.47 and gives 39, while 14.5 pt
// is 40.88 and gives 41. The height is read through measureText, so no document has to be closed.
TEST(GDITicketRenderer, TamanosA203Dpi) {
  Captura captura;
  Hoja h(captura);
  const std::pair<double, int> casos[] = {{8.5, 24}, {10, 28}, {11, 31}, {12, 34},
                                          {13.5, 38}, {14, 39}, {14.5, 41}, {16, 45}};
  for (auto [pt, px] : casos) {
    auto f = h.r->createFontPoint(false, pt);
    EXPECT_EQ(h.r->measureText("x", f).cy, px) << pt;
  }
}

// 10 px fonts: every character 6 px wide.
TEST(GDITicketRenderer, EtiquetaYValor) {
  struct {
    const char* nombre;
    int ancho;  // page width; the margins are 8 and 8
    std::vector<json> textos;
    int curY;
  } casos[] = {
      // 120 + 360 + 12 = 492 = the usable width: one line.
      {"justo lleno", 508, {{{"x", 8}, {"y", 12}}, {{"x", 508 - 8 - 360}, {"y", 12}}}, 12 + 12},
      // One pixel narrower: the value goes 10 + 2 px lower, right-aligned.
      {"un píxel de más", 507, {{{"x", 8}, {"y", 12}}, {{"x", 507 - 8 - 360}, {"y", 24}}}, 24 + 12},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Captura captura({"caja"}, "", 203, c.ancho);
    // Margins of 0 mm become the 8 px floor on both sides, which is what makes 508 − 16 = 492 the
    // usable width.
    Hoja h(captura, 100, 0, 0);
    auto f = h.r->createFontPoint(false, 3.5);  // the 10 px floor
    h.r->drawKeyValue(std::string(20, 'A'), std::string(60, 'B'), f);
    // A line advances by its height plus 2 px, so the value moved to a second line leaves curY at
    // 12 + 12 + 12 = 36.
    EXPECT_EQ(h.r->curY, c.curY);
    auto textos = opsDe(h.terminar(), "text");
    ASSERT_EQ(textos.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(textos[i]["x"], c.textos[i]["x"]) << i;
      EXPECT_EQ(textos[i]["y"], c.textos[i]["y"]) << i;
    }
  }
}

// Wrapping uses the width between the margins, but centring uses the whole page: "HOLA" is 24 px
// and starts at (575 − 24) / 2 = 275. A word too wide for a line is cut by characters, and its
// last piece still takes the following word, as 19 X plus " fin" shows. Empty text draws nothing
// yet advances 2 px.
TEST(GDITicketRenderer, TextoCentradoYAjuste) {
  const std::string larga(100, 'X');  // 600 px: wider than the page
  struct {
    const char* nombre;
    std::string texto;
    std::vector<std::pair<std::string, int>> lineas;  // text and x
    int avance;
  } casos[] = {
      {"una línea corta", "HOLA", {{"HOLA", (575 - 24) / 2}}, 12},
      // The usable width is 575 − 8 − 80 = 487 px: 81 characters.
      {"más ancha que la página: partida por caracteres", larga,
       {{std::string(81, 'X'), (575 - 486) / 2}, {std::string(19, 'X'), (575 - 114) / 2}}, 24},
      {"palabra más ancha que el ancho útil, partida", "corto " + larga + " fin",
       {{"corto", (575 - 30) / 2}, {std::string(81, 'X'), (575 - 486) / 2}, {std::string(19, 'X') + " fin", (575 - 138) / 2}},
       36},
      {"blancos repetidos", "  uno \t dos  ", {{"uno dos", (575 - 42) / 2}}, 12},
      {"vacío", "", {}, 2},
      {"en blanco: los blancos miden", "   ", {}, 12},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Captura captura;
    Hoja h(captura);
    auto f = h.r->createFontPoint(false, 3.5);
    h.r->drawCentered(c.texto, f);
    EXPECT_EQ(h.r->curY, 12 + c.avance);
    auto textos = opsDe(h.terminar(), "text");
    // A blank line is drawn as it is; only its measure is 0 × 0 when empty.
    std::vector<std::pair<std::string, int>> vistos;
    // The blank case expects no visible lines although its three spaces are recorded as a text
    // call, so that call is dropped before comparing.
    for (const auto& t : textos)
      if (t["text"] != "   ") vistos.emplace_back(t["text"], t["x"]);
    EXPECT_EQ(vistos, c.lineas);
  }
}

// 10 px fonts: 6 px a character (a code point, "Ó" too).
TEST(GDITicketRenderer, AjustePorPalabrasSinDejarSolosCorchetesNiMarcas) {
  // Several widths are chosen so that plain greedy filling would give another answer. "16/12 09:38
  // PM [Ronda" is 21 characters and would fit in 22, yet the bracketed group moves down whole;
  // "=== COMANDA CANCELADA" is also 21, but would leave the last mark alone. "PRINCIPALES]" and
  // the final case fill their widths exactly, 12 and 22 characters, so the limit itself is
  // allowed.
  struct {
    const char* nombre;
    std::string texto;
    int caracteres;  // the width, in characters
    std::vector<std::string> lineas;
  } casos[] = {
      {"un grupo entre corchetes no se parte", "16/12 09:38 PM [Ronda 1]", 22, {"16/12 09:38 PM", "[Ronda 1]"}},
      {"una marca al final sigue a su vecina", "=== COMANDA CANCELADA ===", 22, {"=== COMANDA", "CANCELADA ==="}},
      {"una marca al principio también", " - 1X PABELLÓN", 9, {"- 1X", "PABELLÓN"}},
      {"una palabra más ancha que la línea, por caracteres", "PABELLÓNCRIOLLO", 6, {"PABELL", "ÓNCRIO", "LLO"}},
      {"un grupo más ancho que la línea, por palabras", "[PLATOS PRINCIPALES]", 12, {"[PLATOS", "PRINCIPALES]"}},
      {"lo que cabe queda en una línea", "2X TEQUEÑOS [ENTRADAS]", 22, {"2X TEQUEÑOS [ENTRADAS]"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Captura captura;
    Hoja h(captura);
    auto f = h.r->createFontPoint(false, 3.5);
    const auto lineas = h.r->wrapText(c.texto, 6 * c.caracteres, f);
    EXPECT_EQ(lineas, c.lineas);
    // Each line is also measured, so keeping groups and marks together may not push a line past
    // the width.
    for (const auto& l : lineas) EXPECT_LE(h.r->measureText(l, f).cx, 6 * c.caracteres) << l;
  }
}

// The row mixes two fonts: quantity, name and second amount at 6 px a character, the main amount
// at 12. The name starts at 8 + 12 = 20 on both its lines, and both amounts end at the right
// limit, 575 − 80 = 495.
TEST(GDITicketRenderer, DivisorYFilaDeArticulo) {
  Captura captura;
  Hoja h(captura);
  auto f = h.r->createFontPoint(false, 3.5);
  auto grande = h.r->createFontPoint(true, 7.1);  // 20 px: 12 px a character
  h.r->drawDivider();
  EXPECT_EQ(h.r->curY, 22);
  // Usable 487; the amount 60, "2 " 12: the name wraps at 487 − 60 − 12 − 12 = 403.
  h.r->drawItemRow("2", std::string(40, 'a') + " " + std::string(40, 'b'), "$1,00", "Bs. 5", f, grande);
  auto ops = h.terminar();
  // The rule lies 4 px below the starting y of 12, and the divider advances 10 px in all.
  EXPECT_EQ(opsDe(ops, "line").front(), (json{{"op", "line"}, {"x1", 8}, {"y1", 16}, {"x2", 495}, {"y2", 16}, {"w", 2}}));
  std::vector<std::tuple<std::string, int, int>> textos;
  for (const auto& t : opsDe(ops, "text")) textos.emplace_back(t["text"], t["x"], t["y"]);
  const std::vector<std::tuple<std::string, int, int>> esperados = {
      {"2 ", 8, 22},
      {std::string(40, 'a'), 20, 22},
      {"$1,00", 495 - 60, 22},
      {std::string(40, 'b'), 20, 22 + 24},
      {"Bs. 5", 495 - 30, 22 + 24 + 12},
  };
  // The vectors are compared in order, so the sequence of drawing calls is fixed along with the
  // positions: the main amount comes between the two lines of the name.
  EXPECT_EQ(textos, esperados);
}

// The matrix libqrencode gives, with the four-module border added.
int modulosCon(const std::string& texto) {
  // Version 0 lets the library take the smallest symbol that holds the text at level M. It returns
  // null when no symbol can, which becomes a count of 0 here.
  QRcode* qr = QRcode_encodeString8bit(texto.c_str(), 0, QR_ECLEVEL_M);
  int n = qr ? qr->width + 8 : 0;
  QRcode_free(qr);
  return n;
}

// Modules are 8 px unless the code would exceed the usable 487 px; then the size is 487 divided by
// the module count, rounded down. With 77 modules, 616 px is too wide, so they become 6 px and the
// side 462. The advance is 8 px above, the side and 6 px below. Blank or unencodable text draws
// nothing and leaves curY alone.
TEST(GDITicketRenderer, CodigoQR) {
  const std::string largo(300, 'q');
  const int nLargo = modulosCon(largo);
  // Makes sure the long text really needs smaller modules; otherwise its case would only repeat
  // the 8 px one.
  ASSERT_GT(nLargo * 8, 487);
  const int mLargo = 487 / nLargo;
  struct {
    const char* nombre;
    std::string texto;
    bool dibuja;
    int x0, lado, avance;
  } casos[] = {
      {"en blanco", " \t ", false, 0, 0, 0},
      {"versión 1: 29 módulos de 8 px", "HOLA", true, 171, 232, 246},
      {"más ancho que el ancho útil", largo, true, (575 - nLargo * mLargo) / 2, nLargo * mLargo,
       8 + nLargo * mLargo + 6},
      {"demasiado largo para un código", std::string(4000, 'z'), false, 0, 0, 0},
  };
  ASSERT_EQ(modulosCon("HOLA"), 29);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Captura captura;
    Hoja h(captura);
    h.r->drawQRCode(c.texto);
    EXPECT_EQ(h.r->curY, 12 + c.avance);
    auto rects = opsDe(h.terminar(), "rect");
    EXPECT_EQ(rects.empty(), !c.dibuja);
    if (!c.dibuja) continue;
    int minX = 1 << 30, minY = 1 << 30, maxX = 0, maxY = 0;
    for (const auto& r : rects) {
      EXPECT_EQ(r["rop"], "BLACKNESS");
      minX = std::min<int>(minX, r["x"]);
      minY = std::min<int>(minY, r["y"]);
      maxX = std::max<int>(maxX, r["x"].get<int>() + r["w"].get<int>());
      maxY = std::max<int>(maxY, r["y"].get<int>() + r["h"].get<int>());
    }
    // The dark modules sit inside the border: four light modules on each side.
    const int m = c.lado / (c.texto == "HOLA" ? 29 : nLargo);
    // A QR symbol has finder patterns in three corners, so dark modules reach all four edges of
    // the matrix and the bounding box is exact. For "HOLA", x runs from 171 + 32 = 203 to 371, and
    // y from 52 to 220.
    EXPECT_EQ(minX, c.x0 + 4 * m);
    EXPECT_EQ(maxX, c.x0 + c.lado - 4 * m);
    EXPECT_EQ(minY, 12 + 8 + 4 * m);
    EXPECT_EQ(maxY, 12 + 8 + c.lado - 4 * m);
  }
}

}  // namespace
}  // namespace tarvo
