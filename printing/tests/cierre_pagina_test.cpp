// The drawn X and Z report on a capture spooler of each test's own.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "printing/cierre/pagina_cierre_gdi.h"
#include "printing/cola_app.h"
#include "printing/tests/dibujo_entorno.h"

namespace tarvo {
namespace {

using nlohmann::json;
using pruebas::Captura;
using pruebas::opsDe;
using Textos = std::vector<std::string>;

// A report ready to print: the tests change its fields and then call imprimir. The two sets of
// settings carry different texts and currencies ("Cabecera general" and "usd" in `cfg`, "Hola" and
// "ambos" in `pc`), so the page shows which one was used.
struct Informe {
  explicit Informe(std::string fallos = "") : captura({"caja"}, std::move(fallos)) {
    // The app is given the address of this capture's queue, so the jobs end up where the test can
    // read them. A copied Informe would still point at the original's queue.
    app.estado<ColaDeApp>().cola = &captura.cola;
    cfg.nombre_empresa = "Mi Tienda";
    // The blanks around it must be gone on the page, which shows "RIF: J-123".
    cfg.rif_empresa = " J-123 ";
    cfg.direccion_empresa = "Calle 1";
    cfg.cabecera_recibo = "Cabecera general";
    cfg.pie_recibo = "Pie general";
    cfg.recibo_moneda = "usd";
    pc.recibo_nombre = true;
    pc.cabecera_recibo = "Hola";
    pc.pie_recibo = "Chao";
    pc.recibo_moneda = "ambos";
    pc.fuente_recibo = "Arial";
    pc.tamano_fuente_recibo = 100;
    d.ventas_brutas = 84;
    d.venta_neta = 84;
    d.cantidad_ventas = 5;
    d.numero_informe = 3;
    d.primer_documento = "A1";
    d.ultimo_documento = "B2";
    d.tasa_bcv = 40;
    d.metodos_ordenados = {"Efectivo USD", "Zelle"};
    // "Crédito" is missing from the ordered list above, yet it has to appear, and last. The
    // takings of 80 and 4 add up to the net sale of 84.
    d.ventas_por_metodo = {{"Efectivo USD", 80}, {"Zelle", 4}, {"Crédito", 0}};
  }
  // The count is empty unless a test fills it, and an empty currency word leaves the choice to the
  // settings.
  Resultado<void> imprimir(const std::string& tipo = "X", const std::string& moneda = "") {
    return ImprimirCierreGDI(app, "caja", cfg, pc, d, conteo, tipo, moneda);
  }
  json ops() const { return captura.documento(1)["ops"]; }

  // Declared before `app`, so it is built first and destroyed last, and the queue address held by
  // the app stays valid.
  Captura captura;
  App app{nullptr, nullptr};
  ConfigLocal cfg;
  PrinterConfig pc;
  DetalleCierre d;
  ConteoFisico conteo;
};

const std::regex kFecha(R"(\d\d/\d\d/\d{4})");
// Twelve-hour clock: hours run from 01 to 12, so 00 and 13 are rejected.
const std::regex kHora(R"((0[1-9]|1[0-2]):[0-5]\d:[0-5]\d (AM|PM))");

// The drawn texts, the date and time checked and replaced by placeholders.
Textos textos(const json& ops) {
  auto t = pruebas::textosDe(ops);
  // Writing i + 1 < size() also covers an empty list, where size() - 1 would wrap round, and a
  // label with nothing after it.
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] == "Fecha:") {
      // The check comes before the replacement; afterwards a badly formed date could no longer be
      // told from a good one.
      EXPECT_TRUE(std::regex_match(t[i + 1], kFecha)) << t[i + 1];
      t[i + 1] = "<fecha>";
    } else if (t[i] == "Hora:") {
      EXPECT_TRUE(std::regex_match(t[i + 1], kHora)) << t[i + 1];
      t[i + 1] = "<hora>";
    }
  }
  return t;
}

// Whether `parte` appears in `todo` as one unbroken run.
bool contiene(const Textos& todo, const Textos& parte) {
  // Because the run must be unbroken, an unexpected row between two expected ones makes it fail.
  return std::search(todo.begin(), todo.end(), parte.begin(), parte.end()) != todo.end();
}

std::string unir(const Textos& t) {
  std::string r;
  // The brackets make leading blanks visible in a failure message, as in "[  Caja:]".
  for (const auto& s : t) r += "[" + s + "]";
  return r;
}

TEST(ImprimirCierreGDI, PaginaCompleta) {
  Informe in;
  // 80 counted against a net sale of 84 gives the shortage of -4,00 $, and -160,00 Bs at the rate
  // of 40.
  in.conteo = {{"Efectivo USD", 80}};
  ASSERT_TRUE(in.imprimir());
  auto doc = in.captura.documento(1);
  EXPECT_EQ(doc["doc_name"], "Reporte X - Lectura Parcial");
  // The whole list is compared, so a text that is added, lost or moved fails. "Crédito:" with 0
  // has no bolívar line, unlike the methods with takings.
  EXPECT_EQ(textos(doc["ops"]),
            (Textos{"MI TIENDA", "RIF: J-123", "Calle 1", "Hola", "=== REPORTE X ===", "LECTURA PARCIAL",
                    "DOCUMENTO NO FISCAL", "Fecha:", "<fecha>", "Hora:", "<hora>", "Informe #:", "3",
                    "Del documento:", "A1", "Al documento:", "B2", "Transacciones:", "5", "Tasa BCV:", "40,00 Bs",
                    "METODOS DE PAGO", "Efectivo USD:", "80,00 $", "= 3.200,00 Bs", "Zelle:", "4,00 $",
                    "= 160,00 Bs", "Crédito:", "0,00 $", "Total cobrado:", "84,00 $", "= 3.360,00 Bs",
                    "CONTEO FISICO", "  Efectivo USD:", "80,00 $", "= 3.200,00 Bs", "Total fisico:", "80,00 $",
                    "= 3.200,00 Bs", "Faltante:", "-4,00 $", "= -160,00 Bs", "TOTAL SISTEMA:", "84,00 $",
                    "TOTAL SISTEMA (Bs):", "3.360,00 Bs", "* SIN CERRAR TURNO *", "Chao"}));
  // Row 10 pt, bold 10 pt, small 8.5 pt, title 13.5 pt at 203 dpi.
  auto fuentes = opsDe(doc["ops"], "font");
  ASSERT_EQ(fuentes.size(), 4u);
  // Pixels are points × 203 / 72, rounded: 10 pt gives 28.2, 8.5 pt gives 24.0 and 13.5 pt gives
  // 38.1.
  EXPECT_EQ((std::vector<int>{fuentes[0]["px"], fuentes[1]["px"], fuentes[2]["px"], fuentes[3]["px"]}),
            (std::vector<int>{28, 28, 24, 38}));
  EXPECT_EQ((std::vector<int>{fuentes[0]["weight"], fuentes[1]["weight"]}), (std::vector<int>{800, 900}));
  // A method with nothing taken is in the row font, one with takings in bold.
  std::map<std::string, int> fuenteDe;
  // emplace keeps the first font seen for a text, so a repeat further down the page does not
  // change the entry.
  for (const auto& o : opsDe(doc["ops"], "text")) fuenteDe.emplace(o["text"], o["font"]);
  EXPECT_EQ(fuenteDe["Crédito:"], fuentes[0]["id"]);
  EXPECT_EQ(fuenteDe["Zelle:"], fuentes[1]["id"]);
  EXPECT_EQ(fuenteDe["= 160,00 Bs"], fuentes[2]["id"]);
  EXPECT_EQ(fuenteDe["TOTAL SISTEMA:"], fuentes[3]["id"]);
  // The bolívar line sits at the right margin: 575 − round(203 × 10 / 25.4).
  for (const auto& o : opsDe(doc["ops"], "text"))
    if (o["text"] == "= 160,00 Bs") {
      // 203 × 10 / 25.4 is 79.9, rounded to 80, so the text may start no further right than 495.
      // This is an upper bound, not the exact position.
      EXPECT_LE(o["x"].get<int>(), 575 - 80);
    }
}

// Each case changes a fresh report, prints it and looks for fragments of the page, so a case
// states only what it is about. The full page is compared in PaginaCompleta.
TEST(ImprimirCierreGDI, CasosDelInforme) {
  struct Caso {
    const char* nombre;
    std::function<void(Informe&)> preparar;
    // The currency word decides first, then the printer's settings, then the general ones, and
    // dollars when all are blank. Blanks and letter case are ignored, as " BS " shows. An unknown
    // word such as EUR prints dollars with bolívar lines but without the rate row. The report type
    // gets no such leniency: only an exact "Z" closes the shift.
    std::string tipo, moneda;
    // Each run must be unbroken, but the order of the runs among themselves is not checked.
    std::vector<Textos> presentes;
    Textos ausentes;
  };
  // Count minus net sale is a surplus above 0.004 and a shortage below -0.004; the limits
  // themselves still print "Diferencia:", with no bolívar line. A rate of 1 or 0 counts as not set
  // and is taken from the settings: 35 + 0.5 gives 35,50, so 4 $ become 142,00 Bs. When the
  // settings add up to 0 as well, the rate is 1 and its row is left out.
  const Caso casos[] = {
      {"' Z' es una lectura X", [](Informe&) {}, " Z", "",
       {{"=== REPORTE X ===", "LECTURA PARCIAL"}, {"* SIN CERRAR TURNO *"}}, {"=== REPORTE Z ==="}},
      {"un tipo vacío es una lectura X", [](Informe&) {}, "", "", {{"=== REPORTE X ==="}}, {"CIERRE DE TURNO"}},
      {"z en minúscula es una lectura X", [](Informe&) {}, "z", "", {{"=== REPORTE X ==="}}, {}},
      {"Z es un cierre", [](Informe&) {}, "Z", "",
       {{"=== REPORTE Z ===", "CIERRE DE TURNO"}, {"* TURNO CERRADO *", "Chao"}}, {"* SIN CERRAR TURNO *"}},
      {"palabra vacía con bs en la impresora: solo bolívares",
       [](Informe& i) { i.pc.recibo_moneda = " BS "; }, "Z", "",
       {{"Tasa BCV:", "40,00 Bs"}, {"Efectivo USD:", "3.200,00 Bs", "Zelle:", "160,00 Bs", "Crédito:", "0,00 Bs"},
        {"TOTAL SISTEMA:", "3.360,00 Bs", "* TURNO CERRADO *"}},
       {"80,00 $", "TOTAL SISTEMA (Bs):"}},
      {"palabra e impresora vacías: la de los ajustes (usd)", [](Informe& i) { i.pc.recibo_moneda = ""; }, "X", "",
       {{"Zelle:", "4,00 $", "Crédito:"}, {"TOTAL SISTEMA:", "84,00 $", "* SIN CERRAR TURNO *"}},
       {"Tasa BCV:", "= 160,00 Bs"}},
      {"todo vacío: dólares", [](Informe& i) { i.pc.recibo_moneda = i.cfg.recibo_moneda = ""; }, "X", "  ",
       {{"Zelle:", "4,00 $", "Crédito:"}}, {"Tasa BCV:", "= 160,00 Bs", "TOTAL SISTEMA (Bs):"}},
      {"EUR: fila en dólares y línea en bolívares, sin tasa", [](Informe&) {}, "X", "EUR",
       {{"Zelle:", "4,00 $", "= 160,00 Bs"}, {"TOTAL SISTEMA:", "84,00 $", "TOTAL SISTEMA (Bs):", "3.360,00 Bs"}},
       {"Tasa BCV:"}},
      {"un método en 0 sin línea en bolívares; Total cobrado en 0 con la suya",
       [](Informe& i) { i.d.ventas_brutas = 0; }, "X", "Ambos",
       {{"Crédito:", "0,00 $", "Total cobrado:", "0,00 $", "= 0,00 Bs"}}, {}},
      {"conteo de 80 contra 84: faltante con signo también en bolívares",
       [](Informe& i) { i.conteo = {{"Total", 80}}; }, "X", "",
       {{"Faltante:", "-4,00 $", "= -160,00 Bs", "TOTAL SISTEMA:"}}, {"Sobrante:", "Diferencia:"}},
      {"conteo de 80 contra 80.003: diferencia sin línea en bolívares",
       [](Informe& i) { i.conteo = {{"Total", 80}}, i.d.venta_neta = 80.003; }, "X", "",
       {{"Diferencia:", "0,00 $", "TOTAL SISTEMA:"}}, {"Faltante:", "Sobrante:"}},
      {"sobrante", [](Informe& i) { i.conteo = {{"b", 50}, {"a", 40}}; }, "X", "",
       {{"CONTEO FISICO", "  a:", "40,00 $", "= 1.600,00 Bs", "  b:", "50,00 $", "= 2.000,00 Bs", "Total fisico:",
         "90,00 $", "= 3.600,00 Bs", "Sobrante:", "+6,00 $", "= +240,00 Bs"}},
       {}},
      {"+0.004 exacto: diferencia", [](Informe& i) { i.conteo = {{"Total", 0.004}}, i.d.venta_neta = 0; }, "X", "usd",
       {{"Diferencia:", "0,00 $"}}, {"Sobrante:"}},
      {"-0.004 exacto: diferencia", [](Informe& i) { i.conteo = {{"Total", 0}}, i.d.venta_neta = 0.004; }, "X", "usd",
       {{"Diferencia:", "0,00 $"}}, {"Faltante:"}},
      {"pasado 0.004: sobrante y faltante", [](Informe& i) { i.conteo = {{"Total", 0.0041}}, i.d.venta_neta = 0; },
       "X", "usd", {{"Sobrante:", "+0,00 $"}}, {"Diferencia:"}},
      {"pasado -0.004: faltante", [](Informe& i) { i.conteo = {{"Total", 0}}, i.d.venta_neta = 0.0041; }, "X", "usd",
       {{"Faltante:", "-0,00 $"}}, {"Diferencia:"}},
      {"sin conteo no hay bloque", [](Informe&) {}, "X", "", {{"TOTAL SISTEMA:"}}, {"CONTEO FISICO", "Total fisico:"}},
      {"una entrada de 0 se imprime", [](Informe& i) { i.conteo = {{"Caja", 0}}; }, "X", "",
       {{"CONTEO FISICO", "  Caja:", "0,00 $", "Total fisico:", "0,00 $", "= 0,00 Bs", "Faltante:"}}, {}},
      {"tasa 0 con 0 + 0 en los ajustes: tasa 1 sin fila de tasa",
       [](Informe& i) { i.d.tasa_bcv = 0; }, "X", "ambos", {{"Zelle:", "4,00 $", "= 4,00 Bs"}}, {"Tasa BCV:"}},
      {"tasa 1 de la cuenta: la de los ajustes",
       [](Informe& i) { i.d.tasa_bcv = 1, i.cfg.tasa_bcv_nube = 35, i.cfg.puntos_ajuste = 0.5; }, "X", "ambos",
       {{"Tasa BCV:", "35,50 Bs"}, {"Zelle:", "4,00 $", "= 142,00 Bs"}}, {}},
      {"descuentos y devoluciones por método en orden de bytes",
       [](Informe& i) {
         i.d.total_descuentos = 2.5, i.d.cantidad_descuentos = 2;
         i.d.total_reembolsos = 8, i.d.cantidad_devoluciones = 1;
         // Listed with Zelle first but printed in key order. The 0.004 of Binance is too small for
         // a row, and the total of 8 comes from `total_reembolsos` rather than from these entries.
         i.d.reembolsos_por_metodo = {{"Zelle", 3}, {"Efectivo USD", 5}, {"Binance", 0.004}};
       },
       "X", "",
       {{"Total cobrado:", "84,00 $", "= 3.360,00 Bs", "DESCUENTOS", "Ventas con descuento:", "2",
         "Total descuentos:", "-2,50 $", "= -100,00 Bs", "DEVOLUCIONES", "Cantidad devoluciones:", "1",
         "  Efectivo USD:", "-5,00 $", "= -200,00 Bs", "  Zelle:", "-3,00 $", "= -120,00 Bs",
         "Devoluciones totales:", "-8,00 $", "= -320,00 Bs", "TOTAL SISTEMA:"}},
       {"  Binance:"}},
      {"descuentos y devoluciones de 0.004: sin bloques",
       [](Informe& i) { i.d.total_descuentos = 0.004, i.d.total_reembolsos = 0.004; }, "X", "", {},
       {"DESCUENTOS", "DEVOLUCIONES"}},
      {"sin nombre impreso; cabecera y pie de los ajustes",
       [](Informe& i) { i.pc.recibo_nombre = false, i.pc.cabecera_recibo = "  ", i.pc.pie_recibo = ""; }, "X", "",
       {{"Cabecera general", "=== REPORTE X ==="}, {"* SIN CERRAR TURNO *", "Pie general"}},
       {"MI TIENDA", "RIF: J-123"}},
      {"nombre del local; sin RIF ni dirección; sin informe ni documentos",
       [](Informe& i) {
         // A company name of only blanks counts as missing, so the shop's name takes its place,
         // trimmed and in capitals, ñ included.
         i.cfg.nombre_empresa = " ", i.cfg.nombre_local = " Sucursal ñandú ", i.cfg.rif_empresa = "";
         // Without a first document both document rows go, although the last one is still "B2".
         i.cfg.direccion_empresa = " ", i.d.numero_informe = 0, i.d.primer_documento = "";
       },
       "X", "", {{"SUCURSAL ÑANDÚ", "Hola"}, {"<hora>", "Transacciones:", "5"}},
       {"Informe #:", "Del documento:", "Al documento:"}},
      {"texto de fuera sin bytes de control; cabecera en varias líneas",
       [](Informe& i) {
         // The control byte becomes a blank. In these literals a hex escape takes in every hex
         // digit after it, so the next character must not be a digit or a letter from a to f.
         i.cfg.nombre_empresa = "Mi\x1b@Tienda";
         // The line break splits the header into two texts, while the two control bytes and the
         // blank after them shrink to one blank.
         i.pc.cabecera_recibo = "Linea 1\r\nLinea\x10\x14 2";
         i.conteo = {{"Caja\x1bp", 1}};
         i.d.ventas_por_metodo = {{"Pago\x1dV", 1}};
         // With no stored order, the method name reaches the page from the takings' key, which
         // must be cleaned too.
         i.d.metodos_ordenados = {};
       },
       "X", "usd", {{"MI @TIENDA", "RIF: J-123", "Calle 1", "Linea 1", "Linea 2"}, {"Pago V:"}, {"  Caja p:"}},
       {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new capture for each case keeps changes from leaking and makes its page document 1.
    Informe in;
    c.preparar(in);
    // Stops here on failure, because there would be no document to read below.
    ASSERT_TRUE(in.imprimir(c.tipo, c.moneda));
    const auto t = textos(in.ops());
    for (const auto& p : c.presentes) EXPECT_TRUE(contiene(t, p)) << unir(p) << "\nen " << unir(t);
    for (const auto& a : c.ausentes)
      EXPECT_EQ(std::find(t.begin(), t.end(), a), t.end()) << a << "\nen " << unir(t);
  }
}

TEST(ImprimirCierreGDI, MargenSuperiorYEscala) {
  // Returns the top of the first text and the height of the first font, both in printer dots.
  auto primeraY = [](const std::string& margen, int64_t escala) {
    Informe in;
    in.pc.margen_recibo = margen;
    in.pc.tamano_fuente_recibo = escala;
    // EXPECT rather than ASSERT: the latter returns without a value, which a lambda with a result
    // does not allow.
    EXPECT_TRUE(in.imprimir());
    const auto ops = in.ops();
    return std::pair{opsDe(ops, "text").front()["y"].get<int>(), opsDe(ops, "font").front()["px"].get<int>()};
  };
  // With a zero top margin the first text starts at 12, the base for the cases below.
  EXPECT_EQ(primeraY(R"({"arriba":0,"izquierda":0,"derecha":10})", 100).first, 12);
  // The margin is in millimetres: 4 × 203 / 25.4 is 32 dots and 5 mm are 40. The key is also
  // accepted with a capital letter.
  EXPECT_EQ(primeraY(R"({"Arriba":4})", 100).first, 12 + 32);
  EXPECT_EQ(primeraY(R"({"arriba":5})", 100).first, 12 + 40);
  // A negative margin adds nothing and does not pull the text up.
  EXPECT_EQ(primeraY(R"({"arriba":-3})", 100).first, 12);
  // A stored 0 draws at half size: 10 pt → 14 px.
  EXPECT_EQ(primeraY("", 0).second, 14);
}

// Failures before the document and failures of the document itself give different messages, but
// neither kind may leave a file behind.
TEST(ImprimirCierreGDI, Errores) {
  {
    Informe in;
    EXPECT_EQ(ImprimirCierreGDI(in.app, "", in.cfg, in.pc, in.d, in.conteo, "Z", "").error().mensaje,
              "no hay impresora configurada");
    // The capture offers only "caja", so opening "otra" fails and its error must arrive unchanged.
    EXPECT_EQ(ImprimirCierreGDI(in.app, "otra", in.cfg, in.pc, in.d, in.conteo, "Z", "").error().mensaje,
              "error al conectar con impresora del sistema 'otra'");
    EXPECT_TRUE(in.captura.archivos().empty());
  }
  // Each entry names a printer and the step that is made to fail there. Start and end share one
  // message, so the caller cannot tell them apart.
  for (const char* fallo : {"caja:gdi-startdoc", "caja:gdi-enddoc"}) {
    SCOPED_TRACE(fallo);
    Informe in(fallo);
    auto r = in.imprimir("Z");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje, "error al iniciar impresión en 'caja'");
    // When the end step fails the page has already been drawn, and still nothing may be kept.
    EXPECT_TRUE(in.captura.archivos().empty());
  }
}

}  // namespace
}  // namespace tarvo
