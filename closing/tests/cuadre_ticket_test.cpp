// The receipt of a stored shift closing, byte by byte, and one printed from
// a saved count through the bridge on the capture spooler.
#include <gtest/gtest.h>

#include "closing/cuadre/ticket_turno.h"
#include "closing/tests/cuadre_entorno.h"
#include "printing/cola_app.h"
#include "printing/tests/dibujo_entorno.h"

namespace tarvo::closing {
namespace {

using Json = nlohmann::json;
using namespace std::string_literals;

// Base row for the tests below: each variant changes only the field it is about. The payload
// carries its own rate, 40, and created_at is in UTC, so 22:15:09 comes out as 18:15:09 on paper,
// four hours earlier.
FilaCierreTurno filaBase() {
  return {R"({"turno":"Turno 2","tasa_cambio":40,"real_efectivo_usd":10,"real_efectivo_bs":400,)"
          R"("real_bancos_usd":5,"real_bancos_bs":200})",
          "2026-11-03", "2026-11-03 22:15:09", "u1", 100, 94.5, -5.5};
}

// Compares the whole receipt at once, so a changed blank, line order or control byte fails here.
// The settings say 36.5 but the paper says 40.00: the rate saved with the closing wins over the
// current one.
TEST(TicketCierreTurno, DoradoCompleto) {
  ConfigLocal cfg;
  cfg.nombre_local = "Café Central";
  cfg.tasa_bcv_nube = 36.5;
  const std::string t = construirTicketCierreTurno(filaBase(), cfg, PrinterConfig{}, "Ana");
  // The adjacent literals join into one std::string, and the s suffix keeps the zero bytes inside;
  // a plain C string would end at the first "a\x00". "\x1B" stands apart from "a" because a hex
  // escape takes every hex digit that follows it, and a is one.
  EXPECT_EQ(t, "\x1B@\x1B" "a\x01"
               "CAFE CENTRAL\n"
               "COMPROBANTE DE CIERRE DE CAJA\n"
               "Turno 2 - 2026-11-03\n"
               "\x1B" "a\x00"s
               "------------------------------------------------\n"
               "Fecha y Hora:                2026-11-03 18:15:09\n"
               "Cajero:                                      Ana\n"
               "Tasa BCV:                               40.00 Bs\n"
               "------------------------------------------------\n"
               "TOTAL SISTEMA:                        100.00 USD\n"
               "TOTAL DECLARADO:                       94.50 USD\n"
               "DIFERENCIA:                            -5.50 USD\n"
               "------------------------------------------------\n"
               "DESGLOSE DECLARADO:\n"
               " Efectivo USD:                         10.00 USD\n"
               " Efectivo Bs:                          400.00 Bs\n"
               " Bancos USD:                            5.00 USD\n"
               " Bancos Bs:                            200.00 Bs\n"
               "------------------------------------------------\n"
               "\x1B" "a\x01"
               "Comprobante interno anti-caidas\n\n\n\n\n"
               "\x1DV\x00"s);
}

// Each case changes the base row, the settings or the printer, then lists text that must and must
// not appear. The fragments are searched independently, so their order is not checked here; the
// full comparison above does that.
TEST(TicketCierreTurno, Variantes) {
  struct Caso {
    const char* nombre;
    std::function<void(FilaCierreTurno&, ConfigLocal&, PrinterConfig&)> cambiar;
    std::string cajero;
    std::vector<std::string> tiene;
    std::vector<std::string> noTiene;
  };
  // A rule of 48 dashes also contains 32, so the 58mm case needs the forbidden run of 33 to prove
  // the narrow width. For José the padding counts five UTF-8 bytes, 7 + 36 + 5 = 48, though é
  // prints as the single byte 82: that line comes out one column short.
  const Caso casos[] = {
      {"58mm: 32 columnas", [](auto&, auto&, auto& pc) { pc.papel_recibo = "58mm"; }, "Ana",
       {std::string(32, '-') + "\n", "TOTAL SISTEMA:        100.00 USD\n"}, {std::string(33, '-')}},
      {"58MM en mayúsculas: 48", [](auto&, auto&, auto& pc) { pc.papel_recibo = "58MM"; }, "Ana",
       {std::string(48, '-') + "\n"}, {}},
      {"cuadrado solo con cero exacto", [](auto& f, auto&, auto&) { f.diferencia = 0; }, "Ana",
       {"DIFERENCIA:                  0.00 USD (CUADRADO)\n"}, {}},
      {"0.001 no está cuadrado", [](auto& f, auto&, auto&) { f.diferencia = 0.001; }, "Ana",
       {"DIFERENCIA:                             0.00 USD\n"}, {"CUADRADO"}},
      {"sin tasa en el documento: la de los ajustes",
       [](auto& f, auto& cfg, auto&) {
         // An empty document falls back field by field: the rate from the settings, "Turno 1" as
         // the shift and 0.00 for the amounts.
         f.payload_json = "{}";
         cfg.tasa_bcv_nube = 36.5;
       },
       "Ana", {"Tasa BCV:                               36.50 Bs\n", "Turno 1 - 2026-11-03\n",
               " Bancos Bs:                              0.00 Bs\n"}, {}},
      {"tasa 0 en el documento: la de los ajustes",
       [](auto& f, auto& cfg, auto&) {
         // A stored rate of zero counts as no rate, the same as a missing key.
         f.payload_json = R"({"tasa_cambio":0})";
         cfg.tasa_bcv_nube = 36.5;
       },
       "Ana", {"Tasa BCV:                               36.50 Bs\n"}, {}},
      {"sin nombre del local: primera línea vacía", [](auto&, auto& cfg, auto&) { cfg.nombre_local = ""; }, "Ana",
       {"\x1B@\x1B" "a\x01\nCOMPROBANTE"s}, {}},
      {"un turno importado con ESC p imprime blancos",
       [](auto& f, auto&, auto&) { f.payload_json = Json{{"turno", "T\x1Bp\x00\x19\x19"s}}.dump(); }, "",
       {"T p    - 2026-11-03\n", "Cajero:                                   Cajero\n"}, {"\x1Bp"}},
      {"José en la página de códigos, contado en UTF-8", [](auto&, auto&, auto&) {}, "José",
       {"Cajero:                                    Jos\x82\n"}, {"\xC3\xA9"}},
      {"la hora del cierre, guardada en UTC, en la hora de la empresa",
       [](auto& f, auto& cfg, auto&) {
         // 18:31 UTC is 14:31 in Caracas, four hours behind. The stored hour must not show
         // anywhere on the receipt.
         f.created_at = "2026-12-17 18:31:00";
         cfg.zona_horaria = "America/Caracas";
       },
       "Ana", {"Fecha y Hora:                2026-12-17 14:31:00\n"}, {"18:31"}},
      {"el crédito del conteo no es dinero de bancos",
       [](auto& f, auto&, auto&) {
         // The 5.50 on credit gets a line of its own and the bank total stays at 0.00. The
         // expected label starts after the é of "Crédito", which is no longer UTF-8 on paper.
         f.payload_json = R"({"real_bancos_usd":0,"transacciones":[{"metodo":"Efectivo USD","monto":5,)"
                          R"("moneda":"USD"},{"metodo":"Crédito","monto":5.5,"moneda":"USD"}]})";
       },
       "Ana", {" Bancos USD:                            0.00 USD\n", "dito por cobrar:", "5.50 USD\n"}, {}},
      {"una línea más ancha que el papel conserva un blanco",
       [](auto& f, auto&, auto& pc) {
         // The label's 13 characters and the 30 nines exceed 32 columns, so no padding is left.
         // One blank must still separate them, and the value is neither cut nor, not being a date,
         // converted.
         pc.papel_recibo = "58mm";
         f.created_at = std::string(30, '9');
       },
       "Ana", {"Fecha y Hora: " + std::string(30, '9') + "\n"}, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Row, settings and printer are built anew for each case, so no change leaks into the next.
    FilaCierreTurno f = filaBase();
    ConfigLocal cfg;
    cfg.nombre_local = "Café Central";
    PrinterConfig pc;
    c.cambiar(f, cfg, pc);
    const std::string t = construirTicketCierreTurno(f, cfg, pc, c.cajero);
    for (const auto& s : c.tiene) EXPECT_NE(t.find(s), std::string::npos) << s;
    for (const auto& s : c.noTiene) EXPECT_EQ(t.find(s), std::string::npos) << s;
  }
}

class TicketPorElPuente : public pruebas::EntornoCuadre {
 public:
  void SetUp() override {
    // The base builds the app first; only then can its print queue be pointed at the capture.
    EntornoCuadre::SetUp();
    app.estado<ColaDeApp>().cola = &captura.cola;
  }
  pruebas::Captura captura{std::vector<std::string>{"caja", "cocina"}};
};

TEST_F(TicketPorElPuente, UnCuadreGuardadoSeImprimeUnaVez) {
  app.fijarCurrentUserID("u1");
  // Only the kitchen has a printer and the receipt copies are set to 3: the first proves there is
  // no fallback, the second that the setting is ignored.
  ajustes("impresora_recibo = '', impresora_cocina = 'cocina', copias_recibo = 3, nombre_local = 'Norte'");
  ASSERT_TRUE(guardar(cuadre(pruebas::kFechaVenta, 100, 90, 95)).has_value());
  const std::string id = texto("SELECT id FROM Cierres_Turno");
  auto sin = llamar("ImprimirTicketCierreTurno", Json::array({id}));
  ASSERT_FALSE(sin.has_value());
  EXPECT_EQ(sin.error().mensaje, "no hay impresora de recibos configurada");  // never the kitchen's
  EXPECT_TRUE(captura.archivos().empty());

  // The blanks around the name are trimmed: the document below goes to "caja".
  ajustes("impresora_recibo = ' caja '");
  ASSERT_TRUE(llamar("ImprimirTicketCierreTurno", Json::array({id})).has_value());
  int crudos = 0;
  // The capture folder also holds files that are not raw bytes, so only the .raw ones count as
  // printed copies.
  for (const auto& n : captura.archivos()) crudos += n.ends_with(".raw");
  ASSERT_EQ(crudos, 1);  // one copy, whatever the copies setting
  EXPECT_EQ(captura.documento(1)["printer"], "caja");
  const std::string t = pruebas::leerArchivo(captura.ruta(1, ".raw"));
  EXPECT_TRUE(t.starts_with("\x1B@\x1B" "a\x01NORTE\nCOMPROBANTE DE CIERRE DE CAJA\nTurno 1 - 2026-12-14\n"));
  EXPECT_NE(t.find("Cajero:                                      Ana\n"), std::string::npos);
  EXPECT_NE(t.find("DIFERENCIA:                             5.00 USD\n"), std::string::npos);
  EXPECT_TRUE(t.ends_with("\x1DV\x00"s));

  auto otro = llamar("ImprimirTicketCierreTurno", Json::array({"cierre-0"}));
  ASSERT_FALSE(otro.has_value());
  EXPECT_EQ(otro.error().mensaje, "cierre no encontrado: no existe un cierre con ese id");
}

}  // namespace
}  // namespace tarvo::closing
