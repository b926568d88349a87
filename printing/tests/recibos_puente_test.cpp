// Receipts reached the way their callers reach them: the counter's slots
// once printing has started, and the bound operations with their trailing
// arguments.
#include <gtest/gtest.h>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "platform/puente/operaciones.h"
#include "pos/impresion/impresion.h"
#include "printing/cola_app.h"
#include "printing/operaciones.h"
#include "printing/subsistema.h"
#include "printing/tests/dibujo_entorno.h"

namespace tarvo {
namespace {

using nlohmann::json;

// Drives receipt printing from the outside, through the pos functions and through operations
// called by name with JSON arguments, and reads the captured jobs back. The fixture connects an
// in-memory database, the capture queue and a credentials file, then starts the printing subsystem
// and registers its operations. Printing must be started before a test calls the pos functions.
// Jobs are numbered from 1 in printing order, and raw and drawn ones share that count.
struct Terminal {
  Terminal() : captura({"caja"}) {
    fijarAlmacenCredenciales(app, credenciales::almacenArchivo(secretos.ruta() / "credenciales.json"));
    app.fijarDb(*bd::InitDB(":memory:"));
    app.estado<ColaDeApp>().cola = &captura.cola;
    subsistemaPrinting().iniciar(app, app.tareas());
    registrarOperacionesPrinting(ops, app);
    (void)app.db()->ejecutar(
        "UPDATE Configuracion_Local SET impresora_recibo = 'caja', tipo_impresora_recibo = 'escpos', "
        "copias_recibo = 1, recibo_moneda = 'usd', recibo_propina = 0 WHERE id = 1");
  }
  std::string crudo(int n) const { return captura.raw(n); }

  // The queue and the temporary folder are declared before app, so they outlive it; the app's
  // state points to the first and its credential store uses the second.
  pruebas::Captura captura;
  pruebas::CarpetaTemporal secretos;
  App app{nullptr, nullptr};
  puente::RegistroOperaciones ops;
};

const json kLineas = json::array({{{"nombre", "Arepa"}, {"cantidad", 2}, {"precio_unitario", 3}}});

TEST(RecibosPuente, LosBotonesDelMostradorImprimen) {
  Terminal t;
  auto r = pos::ImprimirRecibo(t.app, "ab-1", "", "", "", "", "Marta", {}, 6, 40, 0,
                               {pos::Pago{.tipo_pago = "Efectivo", .monto = 6}});
  ASSERT_TRUE(r) << r.error().mensaje;
  EXPECT_NE(t.crudo(1).find("RECIBO DE VENTA"), std::string::npos);
  // The cashier is printed in capitals, while the customer text "Mesa 2" below keeps its own
  // letters.
  EXPECT_NE(t.crudo(1).find("Cajero:    MARTA\n"), std::string::npos);
  auto p = pos::ImprimirPrecuenta(t.app, "", "Mesa 2", "Luis", "Marta", {}, 0, 40);
  ASSERT_TRUE(p) << p.error().mensaje;
  EXPECT_NE(t.crudo(2).find("PRECUENTA"), std::string::npos);
  EXPECT_NE(t.crudo(2).find("Cliente:   Mesa 2\n"), std::string::npos);
}

TEST(RecibosPuente, OperacionesConTextosAlFinal) {
  Terminal t;
  // The first extra text, trimmed, is the requester; later ones are ignored.
  auto r = t.ops.llamar("ImprimirPrecuentaRaw",
                        json::array({"m1", kLineas, 6, nullptr, "", "Luis", "Caja", 40, " Pedro ", "otro", 3}));
  ASSERT_TRUE(r) << r.error().mensaje;
  EXPECT_NE(t.crudo(1).find("Atendido:  LUIS\nSolicitado: PEDRO\nCajero:    CAJA\n"), std::string::npos);
  r = t.ops.llamar("ImprimirPrecuentaRaw", json::array({"m1", kLineas, 6, nullptr, "", "Luis", "Caja", 40}));
  ASSERT_TRUE(r) << r.error().mensaje;
  EXPECT_EQ(t.crudo(2).find("Solicitado"), std::string::npos);

  // The payment of 7 covers the total of 6 and the tip of 1 exactly.
  r = t.ops.llamar("ImprimirReciboRaw", json::array({"r1", kLineas, 6, nullptr, "Ana", "V-1", "0414", "", "Caja", 40,
                                                     1, json::array({{{"tipo_pago", "Zelle"}, {"monto", 7}}})}));
  ASSERT_TRUE(r) << r.error().mensaje;
  EXPECT_NE(t.crudo(3).find("CI/RIF:    V-1\n"), std::string::npos);
  EXPECT_NE(t.crudo(3).find("PROPINA: 1,00 $\n"), std::string::npos);

  // The drawn page: fifteen arguments, sixteen, and more.
  auto gdi = [&](json extra) {
    json a = json::array({"caja", nullptr, nullptr, "Ana", "", "", "Luis", "", "m2", kLineas, 6, 40, true, 0,
                          json::array()});
    for (auto& e : extra) a.push_back(e);
    return t.ops.llamar("ImprimirTicketGDI", a);
  };
  // The raw jobs above took numbers 1 to 3, so these three pages are documents 4, 5 and 6.
  for (const auto& extra : {json::array(), json::array({"Pedro"}), json::array({"Pedro", "x", 1})}) {
    auto g = gdi(extra);
    ASSERT_TRUE(g) << g.error().mensaje;
  }
  const auto textos = [&](int n) {
    auto v = pruebas::textosDe(t.captura.documento(n)["ops"]);
    // The printed time may change between two jobs, so it is removed before the pages are
    // compared.
    if (auto f = std::find(v.begin(), v.end(), "Fecha:"); f != v.end() && f + 1 != v.end()) v.erase(f + 1);
    return v;
  };
  const auto sin = textos(4), con = textos(5), mas = textos(6);
  EXPECT_EQ(std::find(sin.begin(), sin.end(), "Solicitado por:"), sin.end());
  EXPECT_NE(std::find(con.begin(), con.end(), "PEDRO"), con.end());
  // Equal pages prove that the arguments after the requester, even one of another type, change
  // nothing.
  EXPECT_EQ(con, mas);
  EXPECT_EQ(t.captura.documento(4)["doc_name"], "Precuenta");

  // Only the printer is given, and it is empty: the answer must be the printer error, not a
  // complaint about the missing arguments.
  auto sinImpresora = t.ops.llamar("ImprimirTicketGDI", json::array({""}));
  ASSERT_FALSE(sinImpresora);
  EXPECT_EQ(sinImpresora.error().mensaje, "no hay impresora configurada");
}

}  // namespace
}  // namespace tarvo
