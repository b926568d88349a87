// The drawn receipt and pre-bill on a capture spooler of each test's own:
// the texts in order, where the totals go, the fonts and the errors.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/zona_horaria/reloj.h"
#include "platform/impresion/dispositivo_captura.h"
#include "printing/cola_app.h"
#include "printing/recibos/pagina_ticket_gdi.h"
#include "printing/tests/dibujo_entorno.h"
#include "printing/tests/recibos_entorno.h"

namespace tarvo {
namespace {

using pruebas::lineaVenta;
using nlohmann::json;
using pruebas::Captura;
using pruebas::opsDe;
using Textos = std::vector<std::string>;

// Prints receipts and pre-bills through ImprimirTicketGDI onto a capture spooler and checks what
// was drawn. The fixture starts as a complete paid sale; a test changes cfg, pc or d, calls
// imprimir, then reads the captured page back through doc or textos, so the changes must come
// before the call. textos swaps the printed date for a fixed word, which lets whole pages be
// compared as lists. The zone test needs no page and compares clock readings instead.
struct Pagina {
  explicit Pagina(std::string fallos = "") : captura({"caja"}, std::move(fallos)) {
    // With the capture's queue in the app, a job sent by imprimir is recorded there instead of
    // going to a real printer.
    app.estado<ColaDeApp>().cola = &captura.cola;
    cfg.nombre_empresa = "Café Tarvo";
    cfg.tasa_bcv_nube = 36.5;
    cfg.puntos_ajuste = 0.5;
    pc.recibo_nombre = true;
    pc.cabecera_recibo = "Calle 1";
    pc.recibo_moneda = "ambos";
    pc.fuente_recibo = "Arial";
    pc.tamano_fuente_recibo = 100;
    // The figures depend on each other. The discount of 25 exceeds the 20 of its own line (2 x
    // 10), so only 20 is taken off; 20 + 30 - 20 gives the total of 30. Payments of 35, less 30
    // and the tip of 2, leave 3 of change. Changing one amount here moves several expected texts
    // below.
    d = DatosTicket{.pedido_id = "abc-123",
                    .lineas = {lineaVenta("Café", 2, 10, 25), lineaVenta("Jugo", 1, 30)},
                    .total = 30,
                    .tasa = 0,
                    .cliente = "José Pérez",
                    .documento = "V-1",
                    .telefono = "0414",
                    .mesero = "",
                    .cajero = "ana",
                    .propina = 2,
                    .pagos = {{.tipo_pago = "Efectivo", .monto = 20}, {.tipo_pago = "Zelle", .monto = 15}}};
  }
  Resultado<void> imprimir(const std::string& impresora = "caja") {
    return ImprimirTicketGDI(app, impresora, cfg, pc, d);
  }
  // Reads the first job only, so a test that needs another page builds another Pagina.
  json doc() const { return captura.documento(1); }
  // The texts, the date checked and replaced.
  Textos textos() const {
    auto t = pruebas::textosDe(doc()["ops"]);
    // Written as i + 1 < size() because size() - 1 would wrap around on an empty list. It also
    // guarantees that a label has a text after it to check.
    for (std::size_t i = 0; i + 1 < t.size(); ++i)
      if (t[i] == "Fecha:") {
        // The hour runs from 01 to 12 with AM or PM, so a 24-hour time such as 13:05 fails. EXPECT
        // lets the replacement below happen even then, and the list comparison still reports its
        // own differences.
        EXPECT_TRUE(std::regex_match(t[i + 1], std::regex(R"(\d\d/\d\d/\d{4} (0[1-9]|1[0-2]):[0-5]\d (AM|PM))")))
            << t[i + 1];
        t[i + 1] = "<fecha>";
      }
    return t;
  }

  // Declared before app so that it is destroyed after it: the app's state keeps a plain pointer to
  // this queue.
  Captura captura;
  App app{nullptr, nullptr};
  ConfigLocal cfg;
  PrinterConfig pc;
  DatosTicket d;
};

// True when parte appears as one unbroken run, so both order and adjacency are checked. An empty
// parte matches any page that has texts.
bool contiene(const Textos& todo, const Textos& parte) {
  return std::search(todo.begin(), todo.end(), parte.begin(), parte.end()) != todo.end();
}
// Compares whole texts, not pieces of them: "F" is not found in a page that only has "F-000090".
bool tiene(const Textos& todo, const std::string& t) { return std::find(todo.begin(), todo.end(), t) != todo.end(); }

// At the rate of 37 the dollar amounts become 50 -> 1.850, 20 -> 740, 30 -> 1.110 and 3 -> 111
// bolívares. The order "abc-123" is shown as ABC, the part before the dash in capitals, and
// capitals must also work on accented letters (Café -> CAFÉ).
TEST(RecibosPagina, ReciboCompleto) {
  Pagina p;
  ASSERT_TRUE(p.imprimir());
  EXPECT_EQ(p.doc()["doc_name"], "Recibo de Venta");
  // A rate of 0 converts at tasa_bcv_nube + puntos_ajuste = 37.
  EXPECT_EQ(p.textos(),
            (Textos{"CAFÉ TARVO", "Calle 1", "RECIBO DE VENTA", "DOCUMENTO NO FISCAL", "No. Orden:", "ABC", "Fecha:",
                    "<fecha>", "Cajero:", "ANA", "Cliente:", "José Pérez", "CI/RIF:", "V-1", "Telefono:", "0414",
                    "2x ", "CAFÉ", "0,00 $", "= 0,00 Bs", "  Descuento:", "-20,00 $", "1x ", "JUGO", "30,00 $",
                    "= 1.110,00 Bs", "Articulos totales:", "3", "SUBTOTAL USD:", "50,00 $", "DESCUENTO USD:",
                    "-20,00 $", "SUBTOTAL BS:", "1.850,00 Bs", "DESCUENTO BS:", "-740,00 Bs", "TOTAL USD: 30,00 $",
                    "TOTAL BS: 1.110,00 Bs", "PROPINA PAGADA:", "2,00 $", "PROPINA (Bs):", "74,00 Bs",
                    "METODOS DE PAGO", "Efectivo:", "20,00 $", "Zelle:", "15,00 $", "CAMBIO / VUELTO:", "3,00 $",
                    "VUELTO (Bs):", "111,00 Bs", "Muchas gracias por su preferencia", "[ No. Orden: ABC ]"}));
  const auto ops = p.doc()["ops"];
  // The five fonts at 100 %: row, bold, small, title, total.
  const auto fuentes = opsDe(ops, "font");
  ASSERT_EQ(fuentes.size(), 5u);
  std::vector<std::pair<int, int>> tamanos;
  for (const auto& f : fuentes) tamanos.emplace_back(f["px"], f["weight"]);
  EXPECT_EQ(tamanos, (std::vector<std::pair<int, int>>{{28, 800}, {28, 900}, {24, 800}, {38, 900}, {39, 900}}));
  // The totals end at the right margin, the dollar one in the total font.
  int derecha = 0;
  // Each pass overwrites the value, so the last line drawn gives the right margin.
  for (const auto& l : opsDe(ops, "line")) derecha = l["x2"];
  for (const auto& t : opsDe(ops, "text")) {
    if (t["text"] == "TOTAL USD: 30,00 $") {
      // Fonts are numbered from 1 in the order they were created: 5 is the total font of 39 px and
      // 2 the bold one of 28 px. The widths below must be measured at those same sizes, or the
      // right edge would not match.
      EXPECT_EQ(t["font"], 5);
      EXPECT_EQ(t["x"].get<int>() + impresion::anchoCaptura("TOTAL USD: 30,00 $", 39), derecha);
    }
    if (t["text"] == "TOTAL BS: 1.110,00 Bs") {
      EXPECT_EQ(t["font"], 2);
      EXPECT_EQ(t["x"].get<int>() + impresion::anchoCaptura("TOTAL BS: 1.110,00 Bs", 28), derecha);
    }
  }
  EXPECT_FALSE(opsDe(ops, "rect").empty()) << "the QR code";
}

// With no order id the page says DIRECTA and has neither a QR code nor a closing order line. The
// suggestions show the total with the tip already added: 10 at 5% is 10,50, at 8% 10,80 and at 12%
// 11,20.
TEST(RecibosPagina, PrecuentaDirectaConPropinasSugeridas) {
  Pagina p;
  // The requester " luis " is the waiter Luis once spaces and letter case are set aside, so no
  // "Solicitado por:" row is expected. The waiter's row also takes the place of the cashier's.
  p.d = DatosTicket{.lineas = {lineaVenta("Té", 1, 10)}, .total = 10, .tasa = 40, .mesero = "Luis", .cajero = "Caja",
                    .solicitante = " luis ", .precuenta = true};
  p.pc.recibo_moneda = "usd";
  p.pc.recibo_propina = true;
  p.pc.recibo_nombre = false;
  p.pc.cabecera_recibo = "";
  // A line break in the footer must give two separate texts, not one.
  p.pc.pie_recibo = "Vuelva\npronto";
  p.pc.tamano_fuente_recibo = 0;
  ASSERT_TRUE(p.imprimir());
  EXPECT_EQ(p.doc()["doc_name"], "Precuenta");
  EXPECT_EQ(p.textos(), (Textos{"PRECUENTA", "DOCUMENTO NO FISCAL - PENDIENTE DE PAGO", "No. Orden:", "DIRECTA",
                                "Fecha:", "<fecha>", "Atendido por:", "LUIS", "1x ", "TÉ", "10,00 $",
                                "Articulos totales:", "1", "TOTAL USD: 10,00 $", "PROPINA SUGERIDA", "5% sugerido:",
                                "10,50 $", "8% sugerido:", "10,80 $", "12% sugerido:", "11,20 $", "Vuelva", "pronto"}));
  const auto ops = p.doc()["ops"];
  EXPECT_TRUE(opsDe(ops, "rect").empty()) << "no QR code without an order";
  // A stored size of 0 draws at 50 %.
  std::vector<int> px;
  for (const auto& f : opsDe(ops, "font")) px.push_back(f["px"]);
  // These are the sizes at 100 % halved; 39 gives 19.5, which is drawn as 20.
  EXPECT_EQ(px, (std::vector<int>{14, 14, 12, 19, 20}));
}

// Each case changes the default sale and states only what that change affects. A rule about
// something missing between two rows is put in deben as neighbours: "<fecha>" followed directly by
// "Cliente:" proves that no staff row came between.
TEST(RecibosPagina, CasosDeLaPagina) {
  struct Caso {
    const char* nombre;
    std::function<void(Pagina&)> preparar;
    Textos deben;      // one unbroken run
    Textos no_deben;   // none of these
  };
  const std::vector<Caso> casos{
      {"precuenta del cajero pedida por otro, con su mesa",
       [](Pagina& p) {
         p.d = DatosTicket{.pedido_id = "m5-x", .lineas = {lineaVenta("Té", 1, 10)}, .total = 10, .tasa = 40,
                           .cajero = "Caja", .solicitante = "Pedro", .precuenta = true};
         p.pc.recibo_propina = true;
       },
       {"Cajero:", "CAJA", "Solicitado por:", "PEDRO"},
       {"[ No. Orden: M5 ]"}},
      {"la mesa cierra la precuenta", [](Pagina& p) { p.d.precuenta = true; }, {"[ No. Orden / Mesa: ABC ]"},
       {"METODOS DE PAGO", "PROPINA PAGADA:"}},
      {"propinas sugeridas en ambas monedas",
       [](Pagina& p) {
         // Both currencies share one text here: 10 plus 5% is 10,50, and 10,50 x 40 is 420,00 Bs.
         p.d = DatosTicket{.lineas = {lineaVenta("Té", 1, 10)}, .total = 10, .tasa = 40, .precuenta = true};
         p.pc.recibo_propina = true;
       },
       {"5% sugerido:", "10,50 $ / 420,00 Bs"},
       {}},
      {"sin mesero ni cajero no hay fila de personal",
       [](Pagina& p) {
         p.d.cajero.clear();
         p.d.solicitante = "Pedro";
       },
       {"<fecha>", "Cliente:"},
       {"Solicitado por:", "PEDRO", "Atendido por:", "Cajero:"}},
      {"solo bolívares",
       [](Pagina& p) { p.pc.recibo_moneda = "bs"; },
       {"2x ", "CAFÉ", "0,00 Bs", "  Descuento:", "-740,00 Bs"},
       {"TOTAL USD: 30,00 $", "= 0,00 Bs", "PROPINA PAGADA:"}},
      {"solo bolívares: los pagos siguen en dólares",
       [](Pagina& p) { p.pc.recibo_moneda = "bs"; },
       {"METODOS DE PAGO", "Efectivo:", "20,00 $"},
       {}},
      {"una palabra desconocida muestra ambas monedas",
       [](Pagina& p) { p.pc.recibo_moneda = "dolares"; },
       {"TOTAL USD: 30,00 $", "TOTAL BS: 1.110,00 Bs"},
       {}},
      {"la moneda vacía muestra dólares", [](Pagina& p) { p.pc.recibo_moneda = ""; }, {"TOTAL USD: 30,00 $"},
       {"TOTAL BS: 1.110,00 Bs", "= 1.110,00 Bs"}},
      {"una devolución conserva su importe",
       [](Pagina& p) {
         // The line amount is limited to 0 only when a discount is larger than it, as with Café; a
         // negative quantity must keep its -7,00.
         p.d.lineas = {lineaVenta("Pan", -1, 7)};
         p.d.total = -7;
         p.pc.recibo_moneda = "usd";
       },
       {"-1x ", "PAN", "-7,00 $"},
       {"0,00 $", "SUBTOTAL USD:"}},
      {"subtotal dentro de la tolerancia",
       [](Pagina& p) {
         p.d.lineas = {lineaVenta("Pan", 1, 100)};
         // The lines add up to 100 and the total differs by 0.004, too little to count as a
         // discount, so no subtotal rows appear.
         p.d.total = 100.004;
       },
       {"Articulos totales:", "1", "TOTAL USD: 100,00 $"},
       {"SUBTOTAL USD:"}},
      {"pagos iguales al total más la propina: sin vuelto",
       [](Pagina& p) { p.d.pagos = {{.tipo_pago = "Zelle", .monto = 32}}; },
       {"Zelle:", "32,00 $", "Muchas gracias por su preferencia"},
       {"CAMBIO / VUELTO:"}},
      {"una tasa dada mayor que 1 se usa", [](Pagina& p) { p.d.tasa = 40; }, {"TOTAL BS: 1.200,00 Bs"}, {}},
      {"sin tasa en ningún lado convierte a 0",
       [](Pagina& p) { p.cfg.tasa_bcv_nube = p.cfg.puntos_ajuste = 0; },
       {"TOTAL BS: 0,00 Bs"},
       {}},
      {"una venta pagada en parte dice lo que se debe",
       [](Pagina& p) {
         // The payment of 5 leaves 10.5 - 5 = 5.5 owed, and 5.5 x 40 = 220 Bs. The balance takes
         // the place of the change row.
         p.d.lineas = {lineaVenta("Pan", 1, 10.5)};
         p.d.total = 10.5;
         p.d.propina = 0;
         p.d.tasa = 40;
         p.d.pagos = {{.tipo_pago = "Efectivo USD", .monto = 5}};
       },
       {"METODOS DE PAGO", "Efectivo USD:", "5,00 $", "SALDO PENDIENTE:", "5,50 $", "SALDO PENDIENTE (Bs):",
        "220,00 Bs", "Muchas gracias por su preferencia"},
       {"CAMBIO / VUELTO:"}},
      {"un comprobante de abono: su título, el documento entero y la nota de la línea",
       [](Pagina& p) { pruebas::comoComprobanteAbono(p.d); },
       {"COMPROBANTE DE ABONO", "DOCUMENTO NO FISCAL", "No. Orden:", "F-000090"},
       {"RECIBO DE VENTA", "F", "SALDO PENDIENTE:"}},
  };
  for (const auto& c : casos) {
    // A new page for each case keeps one case's changes out of the next.
    Pagina p;
    c.preparar(p);
    ASSERT_TRUE(p.imprimir()) << c.nombre;
    const auto t = p.textos();
    EXPECT_TRUE(contiene(t, c.deben)) << c.nombre;
    for (const auto& x : c.no_deben) EXPECT_FALSE(tiene(t, x)) << c.nombre << ": " << x;
  }
}

TEST(RecibosPagina, LaNotaDeUnComprobanteSeImprimeYLaDeUnaVentaNo) {
  for (bool comprobante : {false, true}) {
    SCOPED_TRACE(comprobante);
    Pagina p;
    p.d.lineas[1].comentario = "Deuda Ant: $10.00 | Saldo Rest: $8.00";
    if (comprobante) p.d.comprobante = "COMPROBANTE DE ABONO";
    ASSERT_TRUE(p.imprimir());
    // The note may wrap: its lines, joined, are the note.
    const auto t = p.textos();
    // Stays empty when no note is printed, which is the expected result for a plain sale. The
    // search below joins two lines at most, so a note that wrapped into three would not be found
    // whole.
    std::string nota;
    for (std::size_t i = 0; i < t.size(); ++i)
      if (t[i].starts_with("Deuda Ant:")) nota = t[i] + (i + 1 < t.size() ? " " + t[i + 1] : "");
    EXPECT_EQ(nota.find("Deuda Ant: $10.00 | Saldo Rest: $8.00") != std::string::npos, comprobante) << nota;
  }
}

TEST(RecibosPagina, TextoDeFueraSinBytesDeControl) {
  // Both kinds are needed: a pre-bill leaves the payments out, so the payment name is only tested
  // on the receipt.
  for (bool precuenta : {false, true}) {
    Pagina p;
    p.d.precuenta = precuenta;
    // The length of 8 is given because the text contains a zero byte; without it the string would
    // end there and the last two bytes would go untested.
    p.d.cliente = std::string("Ana\x1B\x70\x00\x19\x19", 8);
    p.d.lineas[0].nombre = "Pan\x1D\x56\x41";
    p.d.pagos[0].tipo_pago = "Zelle\x1B@";
    p.d.cajero = "A\x10\x14";
    p.pc.cabecera_recibo = "Hola\r\n\x1B\x70";
    ASSERT_TRUE(p.imprimir());
    for (const auto& t : pruebas::textosDe(p.doc()["ops"]))
      for (unsigned char c : t) EXPECT_FALSE(c < 0x20 || c == 0x7F) << t;
  }
}

// A fault is written as printer:step. Failing at the start or at the end of the document gives the
// same message, and in neither case may a captured file remain.
TEST(RecibosPagina, Errores) {
  struct Caso {
    std::string fallos, impresora, error;
  };
  for (const auto& c : std::vector<Caso>{
           {"", "", "no hay impresora configurada"},
           {"", "nadie", "error al conectar con impresora del sistema 'nadie'"},
           {"caja:gdi-startdoc", "caja", "error al iniciar impresión en 'caja'"},
           {"caja:gdi-enddoc", "caja", "error al iniciar impresión en 'caja'"},
       }) {
    Pagina p(c.fallos);
    auto r = p.imprimir(c.impresora);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error().mensaje, c.error);
    EXPECT_TRUE(p.captura.archivos().empty()) << c.error;
  }
}

// The zone's name must be one of the database's, letter case included;
// otherwise the machine's clock is printed.
TEST(RecibosPagina, ZonaDeLaPagina) {
  auto minutos = [](const std::tm& t) { return t.tm_hour * 60 + t.tm_min; };
  // The readings are taken one after another, so a minute may turn between them. The local clock
  // is read again at the end, and a round whose readings disagree is repeated, up to three times.
  for (int intento = 0; intento < 3; ++intento) {
    const auto local = horaLocal();
    const auto desconocida = ahoraTicketGDI("asia/kathmandu");
    const auto vacia = ahoraTicketGDI("");
    const auto katmandu = ahoraTicketGDI("Asia/Kathmandu");
    const auto esperada = horaEnZonaDeBase("Asia/Kathmandu");
    if (minutos(local) != minutos(horaLocal()) || minutos(katmandu) != minutos(esperada)) continue;  // a minute turned
    EXPECT_EQ(minutos(desconocida), minutos(local));
    EXPECT_EQ(minutos(vacia), minutos(local));
    const auto utc = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm u{};
    gmtime_r(&utc, &u);
    // Kathmandu is 5 h 45 min ahead of UTC, which is 345 minutes. Adding 1440 before the remainder
    // handles a change of day: at 20:00 UTC it is 01:45 there, and 105 - 1200 + 1440 = 345.
    EXPECT_EQ((minutos(katmandu) - minutos(u) + 1440) % 1440, 345);
    return;
  }
  FAIL() << "the clock kept turning";
}

}  // namespace
}  // namespace tarvo
