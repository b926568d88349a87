// The pre-bill, receipt and drawer requests as the page calls them, with
// recording print slots: what reaches printing, with which rate, and what
// never does.
#include <gtest/gtest.h>

#include <optional>

#include "pos/impresion/impresion.h"
#include "pos/servicios_pos.h"
#include "pos/tests/pos_entorno.h"

namespace tarvo::pos {
namespace {

using puente::Json;

// The fixture swaps the app's raw print slots for lambdas that record their arguments, and the
// tests call the bridge operations and inspect those records. Each lambda records before it
// answers, so setting errorSlot yields a print that was attempted and failed, while an empty
// vector means the request stopped earlier. The settings row supplies the printer, the shop name
// and the fallback rate. Dropping its table is therefore the last step of a test.
const Json kLinea = {{"producto_id", "p1"}, {"nombre", "Café"}, {"cantidad", 2}, {"precio_unitario", 1.5},
                     {"descuento", 0.5}};
// Pays the line exactly: 2 × 1.5 less 0.5 is 2.5, the total recibo sends.
const Json kPago = {{"tipo_pago", "Efectivo"}, {"monto", 2.5}};

class Impresion : public pruebas::EntornoPos {
 protected:
  void SetUp() override {
    pruebas::EntornoPos::SetUp();
    auto& s = serviciosPos(app);
    // The bytes are copied into a string because the view is only borrowed for the duration of the
    // call.
    s.ImprimirRaw = [this](App&, const std::string& impresora, std::string_view bytes) -> Resultado<void> {
      crudos.emplace_back(impresora, std::string(bytes));
      return errorSlot ? Resultado<void>(fallo(*errorSlot)) : Resultado<void>();
    };
    // The settings are recorded with the receipt, so the tests can check which ones accompanied
    // it.
    s.ImprimirReciboRaw = [this](App&, const Recibo& r, const ConfigLocal& c) -> Resultado<void> {
      recibos.push_back(r);
      ajustes.push_back(c);
      return errorSlot ? Resultado<void>(fallo(*errorSlot)) : Resultado<void>();
    };
    s.ImprimirPrecuentaRaw = [this](App&, const Precuenta& p, const ConfigLocal& c) -> Resultado<void> {
      precuentas.push_back(p);
      ajustes.push_back(c);
      return errorSlot ? Resultado<void>(fallo(*errorSlot)) : Resultado<void>();
    };
  }

  // The two values are added to form the settings rate, so 39.5 and 0.5 stand for 40.
  void tasas(double oficial, double puntos) {
    sql("UPDATE Configuracion_Local SET tasa_bcv_nube = ?, puntos_ajuste = ? WHERE id = 1", {oficial, puntos});
  }

  // The settings can no longer be read in any form.
  void romperAjustes() { sql("DROP TABLE Configuracion_Local"); }

  // The arguments are positional, as the page sends them. Only the rate and the two lists vary;
  // they are plain Json so that a test can pass something malformed.
  Resultado<Json> recibo(double tasa, Json lineas = Json::array({kLinea}), Json pagos = Json::array({kPago})) {
    return llamar("ImprimirRecibo", Json::array({"V-0012", "Ana", "V-123", "0414", "Luis", "Caja 1", lineas, 2.5,
                                                 tasa, 0.25, pagos}));
  }

  std::vector<std::pair<std::string, std::string>> crudos;
  std::vector<Recibo> recibos;
  std::vector<Precuenta> precuentas;
  std::vector<ConfigLocal> ajustes;
  // Empty means the slots succeed; a text makes them fail with that message.
  std::optional<std::string> errorSlot;
};

TEST_F(Impresion, TasaDelRecibo) {
  // A received 0 or 1 is replaced by 39.5 + 0.5 = 40, while 45 is kept. With both settings at 0
  // there is nothing to substitute and 0 goes through. A received 0.7 also stays, as the settings
  // add up to only 0.5.
  struct Caso {
    double recibida, oficial, puntos, entregada;
  } casos[] = {{0, 39.5, 0.5, 40}, {1, 39.5, 0.5, 40}, {45, 39.5, 0.5, 45}, {0, 0, 0, 0}, {0.7, 0.3, 0.2, 0.7}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.recibida);
    tasas(c.oficial, c.puntos);
    // Keeps the count at one per case, so index 0 is the current receipt.
    recibos.clear();
    ASSERT_TRUE(recibo(c.recibida));
    ASSERT_EQ(recibos.size(), 1u);
    EXPECT_DOUBLE_EQ(recibos[0].tasa, c.entregada);
    // The function alone must agree with what travelled through the bridge.
    EXPECT_DOUBLE_EQ(tasaRecibo(c.recibida, c.oficial, c.puntos), c.entregada);
  }
}

TEST_F(Impresion, ElReciboLlegaComoSeRecibio) {
  // Set before the call, because the shop name is expected in the settings that reach the slot.
  sql("UPDATE Configuracion_Local SET impresora_recibo = 'Caja', nombre_local = 'Centro' WHERE id = 1");
  ASSERT_TRUE(recibo(41));
  ASSERT_EQ(recibos.size(), 1u);
  const Recibo& r = recibos[0];
  EXPECT_EQ(r.pedido_id, "V-0012");
  EXPECT_EQ(std::vector<std::string>({r.cliente, r.documento, r.telefono, r.mesero, r.cajero}),
            std::vector<std::string>({"Ana", "V-123", "0414", "Luis", "Caja 1"}));
  ASSERT_EQ(r.lineas.size(), 1u);
  EXPECT_EQ(r.lineas[0].nombre, "Café");
  EXPECT_DOUBLE_EQ(r.lineas[0].descuento, 0.5);
  EXPECT_DOUBLE_EQ(r.total, 2.5);
  EXPECT_DOUBLE_EQ(r.propina, 0.25);
  ASSERT_EQ(r.pagos.size(), 1u);
  EXPECT_EQ(r.pagos[0].tipo_pago, "Efectivo");
  EXPECT_EQ(ajustes[0].nombre_local, "Centro");

  // A printer failure comes back to the page with its text unchanged.
  errorSlot = "la impresora no responde";
  auto e = recibo(41);
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().mensaje, "la impresora no responde");
}

TEST_F(Impresion, LaPrecuentaPasaLaTasaTalCual) {
  // These settings would turn a receipt's rate of 0 into 40, which makes the 0 expected below
  // meaningful.
  tasas(39.5, 0.5);
  ASSERT_TRUE(llamar("ImprimirPrecuenta",
                     Json::array({"", "Mesa 4", "Luis", "Cajero", Json::array({kLinea}), 2.5, 0})));
  ASSERT_EQ(precuentas.size(), 1u);
  const Precuenta& p = precuentas[0];
  EXPECT_DOUBLE_EQ(p.tasa, 0);
  // An empty order id is accepted and passed on as it is.
  EXPECT_EQ(p.pedido_id, "");
  EXPECT_EQ(p.cliente, "Mesa 4");
  EXPECT_EQ(p.mesero, "Luis");
  EXPECT_EQ(p.cajero, "Cajero");
  EXPECT_TRUE(p.extras.empty());
  ASSERT_EQ(p.lineas.size(), 1u);
  EXPECT_DOUBLE_EQ(p.total, 2.5);
}

TEST_F(Impresion, NadaLlegaAImprimirCuandoAlgoFalla) {
  // Each case spoils one list and leaves the other readable, so the refusal can be put down to
  // that list.
  struct Caso {
    const char* nombre;
    Json lineas, pagos;
  } casos[] = {
      {"línea que no se lee", Json::array({{{"nombre", "x"}, {"cantidad", "dos"}}}), Json::array({kPago})},
      {"pago que no se lee", Json::array({kLinea}), Json::array({{{"tipo_pago", "Efectivo"}, {"monto", "x"}}})},
      {"lista que no es lista", Json("café"), Json::array()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto r = recibo(40, c.lineas, c.pagos);
    ASSERT_FALSE(r);
  }
  // The message names the field that could not be read, so the page can show where the problem
  // lies.
  auto r = recibo(40, casos[0].lineas, casos[0].pagos);
  EXPECT_NE(r.error().mensaje.find("cantidad"), std::string::npos) << r.error().mensaje;
  auto p = llamar("ImprimirPrecuenta", Json::array({"", "Mesa", "", "Cajero", casos[0].lineas, 1, 40}));
  ASSERT_FALSE(p);

  // The lists are valid from here on, so these refusals come from the settings alone.
  romperAjustes();
  EXPECT_FALSE(recibo(40));
  EXPECT_FALSE(llamar("ImprimirPrecuenta", Json::array({"", "Mesa", "", "Cajero", Json::array({kLinea}), 1, 40})));
  // Nothing was cleared along the way, so this covers every call in the test.
  EXPECT_TRUE(recibos.empty());
  EXPECT_TRUE(precuentas.empty());
}

TEST_F(Impresion, CajonMonedero) {
  // No receipt printer: no call and no error.
  ASSERT_TRUE(llamar("AbrirCajonMonedero"));
  EXPECT_TRUE(crudos.empty());

  sql("UPDATE Configuracion_Local SET impresora_recibo = 'EPSON TM-T20' WHERE id = 1");
  ASSERT_TRUE(llamar("AbrirCajonMonedero"));
  ASSERT_EQ(crudos.size(), 1u);
  EXPECT_EQ(crudos[0].first, "EPSON TM-T20");
  // The length is explicit because the third byte is zero; building from the bare literal would
  // stop after two bytes.
  EXPECT_EQ(crudos[0].second, std::string("\x1B\x70\x00\x19\x19", 5));

  // Once a printer is configured, a failure to send is reported, unlike the silent cases before
  // and after.
  errorSlot = "la cola de impresión rechazó el trabajo";
  auto e = llamar("AbrirCajonMonedero");
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error().mensaje, "la cola de impresión rechazó el trabajo");

  // Settings that cannot be read: silent, nothing sent.
  romperAjustes();
  // The failed attempt was recorded too, so the list has to be emptied first.
  crudos.clear();
  EXPECT_TRUE(llamar("AbrirCajonMonedero"));
  EXPECT_TRUE(crudos.empty());
}

TEST_F(Impresion, SinImpresionEnEstaVersion) {
  // A fresh set of services keeps its default slots, unlike the one SetUp altered in the app.
  ServiciosPos porDefecto;
  // An empty printer name gets its own message, ahead of the general one.
  auto vacio = porDefecto.ImprimirRaw(app, "", "x");
  ASSERT_FALSE(vacio);
  EXPECT_EQ(vacio.error().mensaje, "no hay impresora configurada");
  std::vector<Resultado<void>> resto = {porDefecto.ImprimirRaw(app, "Caja", "x"),
                                        porDefecto.ImprimirReciboRaw(app, {}, {}),
                                        porDefecto.ImprimirPrecuentaRaw(app, {}, {})};
  for (const auto& r : resto) {
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().mensaje, "la impresión no está incluida en esta versión del programa");
  }
  EXPECT_FALSE(porDefecto.GetPrinterConfig(app));
}

}  // namespace
}  // namespace tarvo::pos
