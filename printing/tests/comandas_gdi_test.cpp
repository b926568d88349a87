// The drawn kitchen and cancellation pages on a capture spooler of each
// test's own: titles, headings, banners, fonts at the size rule, kitchen
// rows, coordination lines, the QR code, the wrappers and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/zona_horaria/reloj.h"
#include "platform/impresion/dispositivo_captura.h"
#include "printing/cola_app.h"
#include "printing/comandas/comanda.h"
#include "printing/comandas/comanda_gdi.h"
#include "printing/tests/comandas_entorno.h"
#include "printing/tests/dibujo_entorno.h"

namespace tarvo {
namespace {

using nlohmann::json;
using pruebas::Captura;
using pruebas::lineaComanda;
using pruebas::opsDe;
using Textos = std::vector<std::string>;
using namespace std::chrono_literals;
using namespace std::string_literals;

// Checks recorded drawing operations (texts, fonts, positions) instead of pixels; only the QR test
// goes as far as an image. A test changes fields of Cocina, calls comanda() or cancelacion() and
// reads the document back by its number, starting at 1. This pattern finds the printed time, a
// 12-hour clock running from 01 to 12, so that textos() can mask it and results do not depend on
// when the test runs. Fonts are known by their order of creation, so creating them in another
// order breaks checks even if the page looks the same.
const std::regex kHoraComanda(R"(\d\d/\d\d/\d\d (0[1-9]|1[0-2]):[0-5]\d (AM|PM))");

// A page wide enough (800 px) that no heading wraps.
struct Cocina {
  // fallos names the failures to provoke, such as "caja:gdi-open", and ancho is the page width in
  // pixels. The only printer that exists is "caja".
  explicit Cocina(std::string fallos = "", int ancho = 800) : captura({"caja"}, std::move(fallos), 0, ancho) {
    app.estado<ColaDeApp>().cola = &captura.cola;
    cfg.zona_horaria = "America/Caracas";
    cfg.modo_operacion = "restaurante";
    pc.fuente_recibo = "Arial";
    items = {lineaComanda("Café", 2, "sin sal\n\npoco picante"), lineaComanda("Tequeños", 1)};
  }
  // Returns the result unchecked, so the same call serves the tests that expect an error. Naming
  // another printer reaches the case of one the system lacks.
  Resultado<void> comanda(const std::string& impresora = "caja") {
    return ImprimirComandaEstacionGDI(app, impresora, cfg, pc, etiqueta, escala, ordenId, items, coordinacion, mesa,
                                      mesero, ronda, otras);
  }
  // A cancellation takes neither coordination lines nor a round, so setting those fields has no
  // effect on it.
  Resultado<void> cancelacion(const std::string& impresora = "caja") {
    return ImprimirComandaCancelacionEstacionGDI(app, impresora, cfg, pc, etiqueta, escala, ordenId, items, mesa,
                                                 mesero, otras);
  }
  json doc(int n = 1) const { return captura.documento(n); }
  json ops(int n = 1) const { return doc(n)["ops"]; }
  // The drawn texts, the time checked and replaced by "<hora>".
  Textos textos(int n = 1) const {
    auto t = pruebas::textosDe(ops(n));
    for (auto& s : t) {
      std::smatch m;
      // Only a time at the start of a text is masked, and what follows is kept: "14/12/26 05:38 PM
      // [Ronda 1]" becomes "<hora> [Ronda 1]". The suffix points into s, so it is copied to a new
      // string before s is overwritten.
      if (std::regex_search(s, m, kHoraComanda) && m.position(0) == 0) s = "<hora>" + m.suffix().str();
    }
    return t;
  }

  // Comes before app because app keeps a pointer to its queue; members are destroyed in reverse
  // order.
  Captura captura;
  App app{nullptr, nullptr};
  ConfigLocal cfg;
  PrinterConfig pc;
  std::string etiqueta = "Cocina";
  int64_t escala = 100;
  std::string ordenId = "7f3a-b2";
  std::vector<pos::ItemCarrito> items;
  std::vector<ItemCoordinacion> coordinacion;
  std::string mesa = "Mesa 4";
  std::string mesero = "ana";
  int64_t ronda = 1;
  std::vector<std::string> otras;
};

// The full sequence of texts for the default order. The quantity and the name are separate texts,
// the id stops at its hyphen, and the empty part of the comment produces no note.
TEST(ComandaGDI, PaginaDeCocina) {
  Cocina c;
  ASSERT_TRUE(c.comanda());
  EXPECT_EQ(c.doc()["doc_name"], "Orden: Cocina");
  EXPECT_EQ(c.textos(),
            (Textos{"=== ORDEN: COCINA ===", "MESA 4", "Mesero:", "ANA", "<hora> [Ronda 1]", "No. Orden:", "7F3A",
                    "2X  ", "CAFÉ", ">> sin sal", ">> poco picante", "1X  ", "TEQUEÑOS", "[ #7F3A ]"}));
  EXPECT_EQ(opsDe(c.ops(), "line").size(), 4u);
  // The QR code is the part of this page drawn with rectangles, so their presence stands for it;
  // the cancellation test relies on the opposite.
  EXPECT_FALSE(opsDe(c.ops(), "rect").empty());
  EXPECT_EQ(c.ops().back()["op"], "enddoc");
}

TEST(ComandaGDI, TitulosYEncabezados) {
  // The document title uses the label exactly as given, spaces included, while the heading trims
  // and capitalises it. An empty label gives DESPACHO in the heading, but the title has its own
  // wording on an order and simply ends after the space on a cancellation.
  struct {
    const char* etiqueta;
    bool cancelacion;
    const char* titulo;
    const char* encabezado;
  } casos[] = {
      {" bar ", false, "Orden:  bar ", "=== ORDEN: BAR ==="},
      {"", false, "Orden de Producción", "=== ORDEN: DESPACHO ==="},
      {"Cocina", true, "Cancelacion Cocina", "*** NO PREPARAR (COCINA) ***"},
      {" bar ", true, "Cancelacion  bar ", "*** NO PREPARAR (BAR) ***"},
      {"", true, "Cancelacion ", "*** NO PREPARAR (DESPACHO) ***"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.titulo);
    Cocina c;
    c.etiqueta = k.etiqueta;
    ASSERT_TRUE(k.cancelacion ? c.cancelacion() : c.comanda());
    EXPECT_EQ(c.doc()["doc_name"], k.titulo);
    const auto t = c.textos();
    // A cancellation opens with a fixed heading, so the station comes second there.
    EXPECT_EQ(t[k.cancelacion ? 1 : 0], k.encabezado);
    if (k.cancelacion) {
      EXPECT_EQ(t[0], "=== COMANDA CANCELADA ===");
    }
  }
}

TEST(ComandaGDI, BannersYRondas) {
  // Same codes as on the byte tickets: -5 is a copy of round 3, since 5 - 2 = 3. Here the banner
  // keeps its accent.
  struct {
    int64_t ronda;
    std::vector<std::string> cabeza;  // the texts before the table
    const char* hora;
  } casos[] = {
      {3, {"=== ORDEN: COCINA ==="}, "<hora> [Ronda 3]"},
      {0, {"=== ORDEN: COCINA ==="}, "<hora> [Ronda 1]"},
      {-1, {"=== ORDEN: COCINA ===", "*** REIMPRESIÓN ***"}, "<hora> [Reimpresión]"},
      {-2, {"=== ORDEN: COCINA ===", "*** COPIA ***"}, "<hora> [Copia]"},
      {-5, {"=== ORDEN: COCINA ===", "-- RONDA 3 (COPIA) --"}, "<hora> [Ronda 3 - Copia]"},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.ronda);
    Cocina c;
    c.ronda = k.ronda;
    ASSERT_TRUE(c.comanda());
    const auto t = c.textos();
    EXPECT_EQ(Textos(t.begin(), t.begin() + k.cabeza.size()), k.cabeza);
    EXPECT_EQ(t[k.cabeza.size()], "MESA 4");
    // The time is three texts after the table name, behind the staff label and the staff name.
    EXPECT_EQ(t[k.cabeza.size() + 3], k.hora);
    // The banner is in the banner font (the second made), the heading in the header font.
    const auto textos = opsDe(c.ops(), "text");
    EXPECT_EQ(textos[0]["font"], 4);
    if (k.cabeza.size() > 1) {
      EXPECT_EQ(textos[1]["font"], 2);
    }
  }
}

// The six fonts' pixel sizes in creation order (11, 12, 14.5, 14, 16 and
// 10 pt at 203 dpi), worked out by hand for each scale.
std::vector<int> pxEsperados(int escala) {
  // The size is points x scale x 203 / 72, rounded. For the first font, 11 pt gives 31.01, so 31
  // px at 100, and 13.75 pt gives 38.77, so 39 px at 125.
  static const std::map<int, std::vector<int>> kPx = {
      {85, {26, 29, 35, 34, 38, 24}},  {100, {31, 34, 41, 39, 45, 28}}, {115, {36, 39, 47, 45, 52, 32}},
      {120, {37, 41, 49, 47, 54, 34}}, {125, {39, 42, 51, 49, 56, 35}}, {130, {40, 44, 53, 51, 59, 37}},
  };
  // at() throws for a scale that has no row, so a new case needs its six sizes added above.
  return kPx.at(escala);
}

TEST(ComandaGDI, FuentesALaEscalaDeLaRegla) {
  // The same choice as escalaComanda on the byte tickets: a station at 85 keeps its size against a
  // kitchen scale of 140, while one at -10 yields to 130. Both kinds of page are tried, as each
  // must create the six fonts in the same order.
  struct {
    int64_t estacion, cocina;
    int escala;
  } casos[] = {
      {100, 125, 125}, {100, 115, 115}, {100, 100, 100}, {85, 140, 85}, {0, 0, 100}, {-10, 0, 100}, {-10, 130, 130},
  };
  for (const auto& k : casos) {
    for (bool cancelacion : {false, true}) {
      SCOPED_TRACE(std::to_string(k.estacion) + "/" + std::to_string(k.cocina) + (cancelacion ? " cancelación" : ""));
      Cocina c;
      c.escala = k.estacion;
      c.pc.tamano_fuente_cocina = k.cocina;
      ASSERT_TRUE(cancelacion ? c.cancelacion() : c.comanda());
      const auto fuentes = opsDe(c.ops(), "font");
      ASSERT_EQ(fuentes.size(), 6u);
      std::vector<int> px, pesos;
      // The comma makes both pushes one statement, so the loop needs no braces and the two lists
      // stay aligned.
      for (const auto& f : fuentes) px.push_back(f["px"]), pesos.push_back(f["weight"]);
      EXPECT_EQ(px, pxEsperados(k.escala));
      // Only the notes font changes weight: regular on the order, bold on the cancellation.
      EXPECT_EQ(pesos, (std::vector<int>{800, 900, 900, 900, 900, cancelacion ? 900 : 800}));
      EXPECT_EQ(fuentes[0]["face"], "Arial");
    }
  }
}

// Calls the row function alone on an open sheet, which makes the positions depend on three known
// font heights and nothing else.
TEST(ComandaGDI, FilaDeCocina) {
  Captura cap;
  pruebas::Hoja hoja(cap);
  auto& r = *hoja.r;
  const auto cantidad = r.createFontPoint(true, 14.5), nombre = r.createFontPoint(true, 12),
             notas = r.createFontPoint(false, 10);  // 41, 34 and 28 px
  drawItemKitchenRow(r, "2X", "HAMBURGUESA DOBLE CON QUESO", "sin sal\n\n  \n poco picante ", cantidad, nombre, notas);
  // From 12 the position goes to 62 and 102 after the two name rows, to 133 and 164 after the two
  // notes, and the closing gap makes 168. It is read before terminar() ends the page.
  EXPECT_EQ(r.curY, 168);
  std::vector<std::tuple<std::string, int, int>> dibujos;
  // Reduces each operation to text and position, so a failure prints tuples that can be compared
  // by eye.
  for (const auto& o : opsDe(hoja.terminar(), "text")) dibujos.emplace_back(o["text"], o["x"], o["y"]);
  // "2X  " is 100 px wide; the name wraps at 487 − 100 − 6; the first row
  // advances 41 + 9, the second 34 + 6, each note 28 + 3, then 4.
  EXPECT_EQ(dibujos, (std::vector<std::tuple<std::string, int, int>>{{"2X  ", 8, 12},
                                                                     {"HAMBURGUESA DOBLE", 108, 12},
                                                                     {"CON QUESO", 108, 62},
                                                                     {">> sin sal", 112, 102},
                                                                     {">> poco picante", 112, 133}}));
}

// An item with notes keeps them on the cancellation, where the byte ticket replaces them. The mark
// ">> CANCELADO" appears only for an empty comment; one made of spaces counts as a comment and
// leaves no note at all.
TEST(ComandaGDI, NotasYCancelado) {
  Cocina c;
  c.items = {lineaComanda("Café", 2, "sin sal\r\n\npoco picante"), lineaComanda("Arepa", 1),
             lineaComanda("Jugo", 1, "  ")};
  ASSERT_TRUE(c.cancelacion());
  const auto t = c.textos();
  // Skips the two headings, which have their own test.
  EXPECT_EQ(Textos(t.begin() + 2, t.end()),
            (Textos{"MESA 4", "Mesero:", "ANA", "<hora> [Cancelado]", "No. Orden:", "7F3A", "2X  ", "CAFÉ",
                    ">> sin sal", ">> poco picante", "1X  ", "AREPA", ">> CANCELADO", "1X  ", "JUGO"}));
  // No QR on a cancellation.
  EXPECT_TRUE(opsDe(c.ops(), "rect").empty());
  // Notes in the notes font, the sixth made.
  for (const auto& o : opsDe(c.ops(), "text")) {
    if (o["text"].get<std::string>().starts_with(">> ")) {
      EXPECT_EQ(o["font"], 6);
    }
  }
}

TEST(ComandaGDI, LineasDeCoordinacionConSuAvance) {
  Cocina c;
  c.coordinacion = {{lineaComanda("Mojito", 1, "sin sal\n\npoco picante"), " barra "}, {lineaComanda("Pan", 0.5), ""}};
  c.otras = {"Barra"};  // not printed: coordination lines take precedence
  ASSERT_TRUE(c.comanda());
  const auto textos = opsDe(c.ops(), "text");
  // Finds an operation by its exact text and names the text in the failure when it is missing, so
  // the positions below can be compared without knowing their index.
  auto en = [&](const std::string& t) {
    auto it = std::find_if(textos.begin(), textos.end(), [&](const json& o) { return o["text"] == t; });
    EXPECT_NE(it, textos.end()) << t;
    return it == textos.end() ? json::object() : *it;
  };
  const auto titulo = en("COORDINACION CON OTRAS AREAS:");
  const auto primera = en(" - 1X MOJITO [BARRA]");
  const auto nota1 = en("      >> sin sal");
  const auto nota2 = en("      >> poco picante");
  const auto segunda = en(" - 0.5X PAN");
  EXPECT_EQ(titulo["font"], 2);
  EXPECT_EQ(primera["font"], 2);
  EXPECT_EQ(primera["x"], 8);
  EXPECT_EQ(nota1["font"], 6);
  // The line advances by its height in the body font (31 px) + 3, each note by its own (28) + 2.
  EXPECT_EQ(nota1["y"].get<int>(), primera["y"].get<int>() + 34);
  EXPECT_EQ(nota2["y"].get<int>(), nota1["y"].get<int>() + 30);
  // The second line starts right where the last note ends, with no extra gap: the blank part of
  // the comment takes no height.
  EXPECT_EQ(segunda["y"].get<int>(), nota2["y"].get<int>() + 30);
  // Looks through the whole page, since the other stations' notice must be absent and not merely
  // moved.
  for (const auto& t : c.textos()) EXPECT_EQ(t.find("LLEVA PRODUCTO"), std::string::npos) << t;
}

// On a 575 px page (80 mm at 203 dpi) every drawn text ends on the paper,
// and a bracketed area stays whole.
TEST(ComandaGDI, TodoTextoCabeEnElPapel) {
  for (bool cancelacion : {false, true}) {
    SCOPED_TRACE(cancelacion ? "cancelación" : "comanda");
    // The narrow width is the point here; at the default 800 px these texts would have more room
    // and wrapping would be tested less.
    Cocina c("", 575);
    c.items = {lineaComanda("Pabellón Criollo con Tajadas, Huevo Frito y Aguacate", 1, "Sin cebolla, con extra queso rallado")};
    c.coordinacion = {{lineaComanda("Pabellón Criollo", 1, "Sin tajadas, doble caraotas y arroz blanco"),
                       "Platos Principales"}};
    ASSERT_TRUE(cancelacion ? c.cancelacion() : c.comanda());
    std::map<int, int> px;
    // A text operation carries only its font's id, so the sizes are collected first to measure
    // each text.
    for (const auto& o : opsDe(c.ops(), "font")) px[o["id"].get<int>()] = o["px"].get<int>();
    const int derecha = 575;
    for (const auto& t : opsDe(c.ops(), "text")) {
      const auto texto = t["text"].get<std::string>();
      // Uses the capture device's own measure at the font's size. A text starting at x = 8 may
      // therefore be at most 567 px wide.
      EXPECT_LE(t["x"].get<int>() + impresion::anchoCaptura(texto, px.at(t["font"].get<int>())), derecha) << texto;
      // A lone "===" would be the end of a heading pushed to a row of its own.
      EXPECT_NE(texto, "===");
      // These are the tails that a break inside "[Ronda 1]" or "[PLATOS PRINCIPALES]" would leave
      // at the start of a row.
      EXPECT_FALSE(texto.starts_with("1]") || texto.starts_with("PRINCIPALES]")) << texto;
    }
    const auto textos = c.textos();
    // The coordination area is looked for on the order alone, as the cancellation is not given
    // those lines.
    if (!cancelacion) {
      EXPECT_NE(std::find_if(textos.begin(), textos.end(),
                             [](const std::string& x) { return x.find("[PLATOS PRINCIPALES]") != std::string::npos; }),
                textos.end());
    }
  }
}

// Names are trimmed and capitalised and blank ones skipped on both pages. The search demands the
// two notices next to each other and in the order given, so an empty notice between them would
// fail.
TEST(ComandaGDI, OtrasEstaciones) {
  for (bool cancelacion : {false, true}) {
    Cocina c;
    c.otras = {" Barra ", "  ", "parrilla"};
    ASSERT_TRUE(cancelacion ? c.cancelacion() : c.comanda());
    const auto t = c.textos();
    const std::vector<std::string> aviso = {"*** LLEVA PRODUCTO DE BARRA ***", "*** LLEVA PRODUCTO DE PARRILLA ***"};
    EXPECT_NE(std::search(t.begin(), t.end(), aviso.begin(), aviso.end()), t.end());
  }
}

TEST(ComandaGDI, QrConElDelivery) {
  // Only delivery lines count towards the amount, so the pizza at 10 adds nothing. "Envío $2" has
  // no price, and its amount is taken from the name: 2 x 2 units = 4.00.
  struct {
    const char* caso;
    std::string ordenId;
    std::vector<pos::ItemCarrito> items;
    const char* qr;  // empty: no QR and no order row
  } casos[] = {
      {"delivery con precio",
       "7f3a-b2",
       {lineaComanda("Pizza", 1, "", 10), lineaComanda("Delivery", 1, "", 3.5)},
       "7F3A|3.50"},
      {"envío en el nombre", "7f3a-b2", {lineaComanda("Envío $2", 2)}, "7F3A|4.00"},
      {"sin delivery", "7f3a-b2", {lineaComanda("Pizza", 1, "", 10)}, "7F3A"},
      {"sin orden", "", {lineaComanda("Delivery", 1, "", 3.5)}, ""},
  };
  for (const auto& k : casos) {
    SCOPED_TRACE(k.caso);
    Cocina c;
    c.ordenId = k.ordenId;
    c.items = k.items;
    ASSERT_TRUE(c.comanda());
    const auto t = c.textos();
    // An empty expected text marks the case without an order, which must lack the order row, the
    // label and the code together.
    const bool conOrden = *k.qr != 0;
    EXPECT_EQ(std::count(t.begin(), t.end(), "No. Orden:"), conOrden ? 1 : 0);
    EXPECT_EQ(t.back() == "[ #7F3A ]", conOrden);
    EXPECT_EQ(opsDe(c.ops(), "rect").empty(), !conOrden);
    if (!conOrden) continue;
    pruebas::CarpetaTemporal salida;
    // Renders the captured PDF at 203 dpi to read the code as a scanner would. The root has no
    // extension because the tool adds ".png".
    pruebas::correrHerramienta(
        {"/usr/bin/pdftoppm", "-r", "203", "-png", "-singlefile", c.captura.ruta(1, ".pdf"), salida / "p"}, salida);
    EXPECT_EQ(pruebas::correrHerramienta({"/usr/bin/zbarimg", "-q", "--raw", salida / "p.png"}, salida),
              std::string(k.qr) + "\n");
  }
}

TEST(ComandaGDI, EnvoltoriosDespacho) {
  Cocina c("", 1000);  // at 120 % the banner needs more than 800 px
  c.pc.tamano_fuente_cocina = 120;
  // The wrapper takes no station label or scale: it supplies DESPACHO and leaves the size to
  // tamano_fuente_cocina, so the first font is 37 px at 120.
  ASSERT_TRUE(ImprimirComandaGDI(c.app, "caja", c.cfg, c.pc, c.ordenId, c.items, c.mesa, c.mesero, -2));
  EXPECT_EQ(c.doc(1)["doc_name"], "Orden: DESPACHO");
  auto t = c.textos(1);
  EXPECT_EQ(Textos(t.begin(), t.begin() + 2), (Textos{"=== ORDEN: DESPACHO ===", "*** COPIA ***"}));
  EXPECT_EQ(opsDe(c.ops(1), "font")[0]["px"], pxEsperados(120)[0]);
  ASSERT_TRUE(ImprimirComandaCancelacionGDI(c.app, "caja", c.cfg, c.pc, c.ordenId, c.items, c.mesa, c.mesero));
  EXPECT_EQ(c.doc(2)["doc_name"], "Cancelacion DESPACHO");
  t = c.textos(2);
  EXPECT_EQ(t[1], "*** NO PREPARAR (DESPACHO) ***");
  EXPECT_EQ(opsDe(c.ops(2), "font")[0]["px"], pxEsperados(120)[0]);
  // The message names the wrapper's station and shows empty parentheses for the empty printer
  // name.
  auto r = ImprimirComandaGDI(c.app, "", c.cfg, c.pc, c.ordenId, c.items, c.mesa, c.mesero, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().mensaje, "error abriendo impresora de 'DESPACHO' (): no hay impresora configurada");
}

// In general mode both pages say "Vendedor:", whereas the byte cancellation keeps "Mesero".
// Unassigned staff becomes an order taken at the till.
TEST(ComandaGDI, PersonalSegunElModo) {
  Cocina c;
  c.cfg.modo_operacion = "general";
  c.mesero = "sin asignar";
  ASSERT_TRUE(c.comanda());
  ASSERT_TRUE(c.cancelacion());
  for (int n : {1, 2}) {
    const auto t = c.textos(n);
    const std::vector<std::string> personal = {"Vendedor:", "PEDIDO EN CAJA"};
    EXPECT_NE(std::search(t.begin(), t.end(), personal.begin(), personal.end()), t.end());
  }
}

TEST(ComandaGDI, ErroresDeLaImpresora) {
  // Failing to start and failing to end the document give one and the same message, while failing
  // to open gives another that carries its cause. An unknown printer and a provoked open failure
  // must read alike.
  struct {
    const char* fallos;
    const char* impresora;
    const char* error;
  } casos[] = {
      {"caja:gdi-startdoc", "caja", "error iniciando impresión en 'Cocina' (caja)"},
      {"caja:gdi-enddoc", "caja", "error iniciando impresión en 'Cocina' (caja)"},
      {"", "otra", "error abriendo impresora de 'Cocina' (otra): error al conectar con impresora del sistema 'otra'"},
      {"caja:gdi-open", "caja",
       "error abriendo impresora de 'Cocina' (caja): error al conectar con impresora del sistema 'caja'"},
  };
  for (const auto& k : casos) {
    for (bool cancelacion : {false, true}) {
      SCOPED_TRACE(std::string(k.fallos) + " " + k.impresora + (cancelacion ? " cancelación" : ""));
      Cocina c(k.fallos);
      auto r = cancelacion ? c.cancelacion(k.impresora) : c.comanda(k.impresora);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().mensaje, k.error);
      // No file may remain, not even when the failure comes at the end, after the whole page has
      // been drawn.
      EXPECT_TRUE(c.captura.archivos().empty());
    }
  }
}

// The machine's clock unless the zone is a database zone, spelt exactly.
TEST(ComandaGDI, HoraEnLaZonaDeLaBase) {
  // Formats the present time in a zone with the same function the page uses, so only the choice of
  // zone is being tested.
  auto enZona = [](const char* zona) {
    return fechaHoraComanda(
        aTm(date::make_zoned(zona, std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()))
                .get_local_time()));
  };
  struct {
    const char* zona;
    bool deLaBase;
  } casos[] = {{"Pacific/Kiritimati", true}, {"pacific/kiritimati", false}, {"", false}, {"VET", false}};
  for (const auto& k : casos) {
    SCOPED_TRACE(k.zona);
    Cocina c;
    c.cfg.zona_horaria = k.zona;
    // The time is taken before and after printing, and either is accepted, because the minute may
    // change in between.
    const auto antes = k.deLaBase ? enZona(k.zona) : fechaHoraComanda(horaLocal());
    ASSERT_TRUE(c.comanda());
    const auto despues = k.deLaBase ? enZona(k.zona) : fechaHoraComanda(horaLocal());
    // Reads the raw texts, since textos() would replace the very time under test.
    const auto t = pruebas::textosDe(c.ops());
    const auto linea = std::find_if(t.begin(), t.end(), [](const std::string& s) { return s.ends_with("[Ronda 1]"); });
    ASSERT_NE(linea, t.end());
    EXPECT_TRUE(*linea == antes + " [Ronda 1]" || *linea == despues + " [Ronda 1]") << *linea;
  }
}

TEST(ComandaGDI, TextosDeFueraSinBytesDeControl) {
  const std::string veneno = "\x1B\x70\x00\x19\x19\x1D\x56\x41\x10\x14\x07"s;
  Cocina c;
  c.etiqueta = "Cocina" + veneno;
  c.mesa = "M" + veneno;
  c.mesero = "ana" + veneno;
  c.ordenId = "7f3a" + veneno;
  c.items = {lineaComanda("Café" + veneno, 1, "uno" + veneno + "\r\ndos")};
  // The first part of this note consists of the bytes alone, followed by a real part.
  c.coordinacion = {{lineaComanda("Mojito" + veneno, 1, veneno + "\nx"), "Barra" + veneno}};
  ASSERT_TRUE(c.comanda());
  // Set after the order has been printed, so these names reach only the cancellation, which has no
  // coordination lines to take their place.
  c.otras = {"Barra" + veneno};
  ASSERT_TRUE(c.cancelacion());
  for (int n : {1, 2}) {
    for (const auto& t : pruebas::textosDe(c.ops(n)))
      for (unsigned char b : t) EXPECT_TRUE(b >= 0x20 && b != 0x7F) << n << ": " << t;
  }
  const auto t = pruebas::textosDe(c.ops(1));
  // Shows that the part after the line break is still its own note: the break is used for cutting
  // before control bytes are dropped.
  EXPECT_NE(std::find(t.begin(), t.end(), ">> dos"), t.end());
}

}  // namespace
}  // namespace tarvo
