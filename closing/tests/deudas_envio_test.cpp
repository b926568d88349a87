// The sender of one debt payment against the stand-in: the requests each
// answer leads to, exactly, and the error texts the outbox reads.
#include <gtest/gtest.h>

#include "closing/deudas/envio_abono.h"
#include "closing/tests/deudas_entorno.h"

namespace tarvo::closing::deudas {
namespace {

using nube_local::Falla;
using pruebas::Json;

// These routes serve twice: to place a fault on a route and to build or filter the requests
// expected there. They hold no query, which the tests add themselves.
constexpr const char* kFacturasNube = "/rest/v1/ventas_facturas";
constexpr const char* kRpcAbono = "/rest/v1/rpc/registrar_abono_seguro";
constexpr const char* kPagosNube = "/rest/v1/ventas_pagos";

// Gives the tests one complete payment, a way to send it as the outbox would store it, as JSON
// text, and the list of requests the sender made for it.
class EnvioAbono : public pruebas::EntornoDeudas {
 protected:
  // The numbers fit the invoice the tests insert: a balance of 10 less 4 paid leaves 6. Each call
  // builds a new object, so a case can change its copy without touching the next one.
  static Json abono() {
    return {{"pago_id", "pago-1"},       {"deuda_id", "d1"},           {"pedido_id", "p1"},
            {"factura_nube_id", "n-1"},  {"sede_id", "sede-1"},        {"monto_usd", 4},
            {"nuevo_saldo", 6},          {"metodo_pago", "Pago Móvil"}, {"referencia", "123"},
            {"tasa_cambio", 40},         {"fecha_pago", "2026-12-01T15:00:00Z"}};
  }

  Resultado<void> enviar(const Json& p) {
    http::Cliente c(std::chrono::seconds(5));
    // The key and the session token go in separately: the requests carry the first as apikey and
    // the second as Authorization.
    return enviarAbonoCreditoNube(c, nube.url(), nube.clave(), token, p.dump());
  }

  // "METHOD path?query" of every request, in order.
  std::vector<std::string> peticiones() const {
    std::vector<std::string> r;
    // The question mark is added only when there is a query, so a function call compares as "POST
    // " and its route alone.
    for (const auto& s : nube.solicitudes()) r.push_back(s.metodo + " " + s.ruta + (s.consulta.empty() ? "" : "?" + s.consulta));
    return r;
  }
};

TEST_F(EnvioAbono, CadaRespuestaYSusPeticiones) {
  // The search by cloud id names no branch, while the search by order id below adds the branch of
  // the payment as a filter.
  const std::string porId = std::string("GET ") + kFacturasNube + "?id=eq.n-1&select=id,empresa_id,saldo_pendiente&limit=1";
  const std::string porPedido =
      std::string("GET ") + kFacturasNube + "?id_pos=eq.p1&select=id,empresa_id,saldo_pendiente&limit=1&sede_id=eq.sede-1";
  const std::string rpc = std::string("POST ") + kRpcAbono;
  // Asked after the function did not confirm the payment: it looks for the payment id under the
  // invoice, to tell a payment that was recorded from one that was not.
  const std::string buscarPago =
      std::string("GET ") + kPagosNube + "?factura_id=eq.n-1&id_pos=eq.pago-1&select=id&limit=1";
  // One row of the table: what to change in the payment, which faults to place, and then the exact
  // requests in order and the error text expected.
  struct Caso {
    const char* nombre;
    std::function<void(Json&)> ajustar;
    std::function<void()> fallas;
    std::vector<std::string> peticiones;
    std::string error;  // "" : sent
  };
  // The functions capture by reference and run later, inside the loop, once the tables and faults
  // have been reset for their case.
  const Caso casos[] = {
      {"ok true", [](Json&) {}, [] {}, {porId, rpc}, ""},
      {"objeto sin ok", [](Json&) {}, [&] { nube.fallar("POST", kRpcAbono, Falla{.estado = 200, .cuerpo = "{\"id\":1}"}); },
       {porId, rpc}, ""},
      // A refusal writes no balance computed here: the payment stays due.
      {"ok false: se pregunta por el abono", [](Json&) {},
       [&] { nube.fallar("POST", kRpcAbono, Falla{.estado = 200, .cuerpo = "{\"ok\":false}"}); }, {porId, rpc, buscarPago},
       "registrar_abono_seguro no aplicó el abono: HTTP 200: {\"ok\":false}"},
      {"500: se pregunta por el abono", [](Json&) {},
       [&] { nube.fallar("POST", kRpcAbono, Falla{.estado = 500, .cuerpo = "x"}); }, {porId, rpc, buscarPago},
       "registrar_abono_seguro no aplicó el abono: HTTP 500: x"},
      {"sin factura de nube: por pedido en la sede", [](Json& p) { p["factura_nube_id"] = ""; }, [] {},
       {porPedido, rpc}, ""},
      {"404 al buscar", [](Json&) {}, [&] { nube.fallar("GET", kFacturasNube, Falla{.estado = 404, .cuerpo = "{\"m\":1}"}); },
       {porId}, "HTTP 404 buscando factura crédito: {\"m\":1}"},
      {"lista vacía", [](Json& p) { p["factura_nube_id"] = "otra"; }, [] {},
       {std::string("GET ") + kFacturasNube + "?id=eq.otra&select=id,empresa_id,saldo_pendiente&limit=1"},
       "factura de crédito aún no sincronizada en la nube (id_pos=p1)"},
      {"sin ningún id", [](Json& p) { p["factura_nube_id"] = ""; p["pedido_id"] = ""; }, [] {}, {},
       "abono sin factura_nube_id ni pedido_id"},
      {"la nube ya tiene el abono", [](Json&) {},
       [&] {
         // The cloud already holds pago-1 against n-1, so although the function answers 500 the
         // search finds it and the payment counts as sent, without a second charge.
         nube.insertar("ventas_pagos", Json{{"id", "v-1"}, {"factura_id", "n-1"}, {"id_pos", "pago-1"}, {"monto", 4}});
         nube.fallar("POST", kRpcAbono, Falla{.estado = 500});
       },
       {porId, rpc, buscarPago}, ""},
      {"la búsqueda del abono falla", [](Json&) {},
       [&] {
         // When both the function and the search fail, whether the payment was recorded is
         // unknown. The error returned is that of the search, and the payment is not reported as
         // sent.
         nube.fallar("POST", kRpcAbono, Falla{.estado = 500});
         nube.fallar("GET", kPagosNube, Falla{.estado = 503, .cuerpo = "ocupado"});
       },
       {porId, rpc, buscarPago}, "HTTP 503 buscando el abono en la nube: ocupado"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    borrarEnNube("ventas_facturas");
    borrarEnNube("ventas_pagos");
    // A fault left by the previous case would otherwise answer this one's requests.
    nube.quitarFallas();
    // The invoice carries p1 as its order id, so it can be found by cloud id and also by order
    // when the payment has no cloud id.
    nube.insertar("ventas_facturas", factura("n-1", 10, "2026-11-01T10:00:00-04:00", "p1"));
    // Emptied after the preparation, so the list compared at the end holds just what the sender
    // asked.
    nube.limpiarSolicitudes();
    c.fallas();
    // The change is made on a fresh payment, so the ids one case empties are whole again in the
    // next.
    Json p = abono();
    c.ajustar(p);
    auto r = enviar(p);
    EXPECT_EQ(r.has_value(), c.error.empty());
    if (!r) {
      // Compared whole, not by a fragment, because the status and the body of the answer are part
      // of the text.
      EXPECT_EQ(r.error().mensaje, c.error);
    }
    EXPECT_EQ(peticiones(), c.peticiones);
  }
}

TEST_F(EnvioAbono, LosCuerposExactos) {
  nube.insertar("ventas_facturas", factura("n-1", 10, "2026-11-01T10:00:00-04:00", "p1"));
  ASSERT_TRUE(enviar(abono()).has_value());
  auto rpc = nube.solicitudes("POST", kRpcAbono);
  ASSERT_EQ(rpc.size(), 1u);
  // Compared as text, so key order and number format count too: 4, not 4.0. The payment has no
  // company id; the lookup asks for empresa_id along with the invoice. The payment id travels as
  // the idempotency key.
  EXPECT_EQ(rpc[0].cuerpo,
            R"({"p_empresa_id":"emp-1","p_factura_id":"n-1","p_monto_usd":4,"p_metodo_pago":"Pago Móvil",)"
            R"("p_moneda_entrada":"USD","p_monto_entrada":4,"p_tasa_cambio":40,"p_idempotency_key":"pago-1",)"
            R"("p_fecha_pago":"2026-12-01T15:00:00Z","p_referencia":"123"})");
  EXPECT_EQ(rpc[0].cabecera("apikey"), nube.clave());
  // Authorization carries the session token, not the key that goes in apikey.
  EXPECT_EQ(rpc[0].cabecera("Authorization"), "Bearer " + token);
  EXPECT_EQ(rpc[0].cabecera("Content-Type"), "application/json");

  // An empty reference and no rate; a refusal writes nothing beside the function.
  nube.fallar("POST", kRpcAbono, Falla{.estado = 200, .cuerpo = "{\"ok\":false}"});
  // Clears the first payment's requests, so that index 0 below is the second payment's call.
  nube.limpiarSolicitudes();
  Json p = abono();
  p["pago_id"] = "pago-2";  // the first is in the cloud: a repeat of it would be settled as sent
  p["referencia"] = "";
  p["tasa_cambio"] = 0;
  EXPECT_FALSE(enviar(p).has_value());
  // An empty reference is sent as null, not as an empty text.
  EXPECT_EQ(Json::parse(nube.solicitudes("POST", kRpcAbono)[0].cuerpo)["p_referencia"], nullptr);
  // A rate of 0 is sent as 1.
  EXPECT_EQ(Json::parse(nube.solicitudes("POST", kRpcAbono)[0].cuerpo)["p_tasa_cambio"], 1);
  // No correction of the invoice's balance and no payment row of its own follow the refusal.
  EXPECT_TRUE(nube.solicitudes("PATCH", kFacturasNube).empty());
  EXPECT_TRUE(nube.solicitudes("POST", kPagosNube).empty());
}

TEST_F(EnvioAbono, UnaConexionCortadaNombraSuCausa) {
  // The cut falls on the first request, the search for the invoice, so the error must be of the
  // network type and not one about a missing invoice.
  nube.fallar("GET", kFacturasNube, Falla{.cortarConexion = true});
  auto r = enviar(abono());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, TipoError::Red) << r.error().mensaje;
  // A payload that can't be read must come back as an error holding the parser's own words, not as
  // an exception that leaves the sender. The function is called on the spot, so basura is its
  // result.
  auto basura = [&] {
    http::Cliente c(std::chrono::seconds(5));
    return enviarAbonoCreditoNube(c, nube.url(), nube.clave(), token, "no es json");
  }();
  ASSERT_FALSE(basura.has_value());
  EXPECT_NE(basura.error().mensaje.find("parse error"), std::string::npos);
}

}  // namespace
}  // namespace tarvo::closing::deudas
