// The sale and void senders against the stand-in: what each answer of the
// cloud's functions means, the payment details patched after a sale, the
// legacy void rows, and the stand-in's functions keeping one sale per order.
#include <gtest/gtest.h>

#include "core/configuracion/credenciales_nube.h"
#include "sync/salida/anulacion.h"
#include "sync/salida/clases_error.h"
#include "sync/salida/venta.h"
#include "sync/tests/bajada_entorno.h"
#include "tools/nube_local/rpc_anulacion.h"
#include "tools/nube_local/rpc_ventas.h"

namespace tarvo::sync {
namespace {

using nube_local::Json;
using nube_local::RespuestaRpc;

// Keys run in alphabetical order at both levels, and g1 carries no reference, alias or verified
// flag, the fields that SoloLosPagosConDetallesSeCompletan sees patched. The quoted ids d1 and g1
// occur once each, so a test can swap them by a plain text search.
const std::string kDoc =
    R"({"detalles":[{"cantidad":2,"id_pos":"d1","precio_unitario":4.5,"producto_id_pos":"p1","total":9}],)"
    R"("factura":{"id_pos":"v1","sede_id":"s1","total":20},"pagos":[{"id_pos":"g1","monto":20,"tipo_pago":"Efectivo"}]})";

// Keeps the session token as a member that the senders may renew in place, so a test that needs
// the old one must copy it before sending.
class VentaSalidaTest : public pruebas::EntornoBajada {
 protected:
  void SetUp() override {
    // The base comes first: the cloud, the app and the token used below belong to it. The working
    // functions are registered here, and a test that wants a canned answer replaces them
    // afterwards.
    EntornoBajada::SetUp();
    sembrar();
    nube_local::registrarRpcVentas(nube);
    nube_local::registrarRpcAnulacion(nube);
    nube.crearTabla("ventas_pagos");
  }
  // The sale function answers `r` from now on.
  void responder(RespuestaRpc r) {
    // The answer is captured by value because the handler runs after this method has returned. It
    // ignores the request and writes no rows, so tests that count rows must keep the function
    // registered in SetUp.
    nube.registrarRpc("upsert_venta_pos", [r](const Json&, const nube_local::Solicitud&) { return r; });
  }
  Resultado<void> vender(const std::string& doc = kDoc) {
    // Emptying the log first makes llamadas() and parches() describe the latest sale alone,
    // including any repeat made inside that one send.
    nube.limpiarSolicitudes();
    return salida::enviarViaRPC(app, cliente8s, nube.url(), nube.clave(), token, doc);
  }
  std::vector<nube_local::Solicitud> llamadas() { return nube.solicitudes("POST", "/rest/v1/rpc/upsert_venta_pos"); }
  std::vector<nube_local::Solicitud> parches() { return nube.solicitudes("PATCH", "/rest/v1/ventas_pagos"); }
};

TEST_F(VentaSalidaTest, CadaRespuestaDeLaFuncionTieneSuResultado) {
  // A 200 is not enough for success. The third case has ok true but success false and is still
  // refused, while a bare true or a null body is accepted. When ok is false and no error is given,
  // the message ends in the literal text <nil>.
  struct Caso {
    const char* nombre;
    int estado;
    Json cuerpo;
    const char* error;  // "" when accepted
  } casos[] = {
      {"true", 200, true, ""},
      {"vacía", 200, nullptr, ""},
      {"ok sin éxito", 200, Json{{"ok", true}, {"success", false}, {"error", "x"}}, "RPC error: x"},
      {"ok falso sin error", 200, Json{{"ok", false}}, "RPC error: <nil>"},
      {"503", 503, Json{{"message", "busy"}}, "HTTP 503: {\"message\":\"busy\"}"},
      {"422", 422, Json{{"message", "bad"}}, "HTTP 422: {\"message\":\"bad\"}"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    responder({c.estado, c.cuerpo});
    auto r = vender();
    if (std::string(c.error).empty()) {
      // The streamed text is evaluated only when the check fails, so r.error() is not touched on
      // an accepted sale.
      EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    } else {
      // Must be an ASSERT: the next line reads the error, which exists only when the send failed.
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().mensaje, c.error);
    }
    // One request even for the 503 and the 422: the sender reports these and leaves the repeat to
    // its caller.
    ASSERT_EQ(llamadas().size(), 1u);
    const Json cuerpo = llamadas()[0].json();
    EXPECT_EQ(cuerpo["p_payload"]["master_key"], token);
    EXPECT_EQ(llamadas()[0].cabecera("Authorization"), "Bearer " + token);
  }
  // The classifiers work on the message text alone, so the "HTTP <status>: " prefix checked above
  // is part of the contract between the sender and whoever decides on a retry.
  EXPECT_TRUE(salida::isTransientCloudError("HTTP 503: x"));
  EXPECT_TRUE(salida::isPermanentValidationError("HTTP 422: x"));
}

TEST_F(VentaSalidaTest, ElDocumentoViajaComoSeGuardoConLaLlaveDeSesion) {
  // The stored document already holds a master_key, "vieja", which must give way to the current
  // token and not travel beside it.
  ASSERT_TRUE(vender(R"({"factura":{"id_pos":"v1","sede_id":"s1","total":20},"master_key":"vieja","pagos":[]})"));
  const std::string cuerpo = llamadas()[0].cuerpo;
  // Compares raw text, not parsed JSON, so key order and number formatting count too: total stays
  // 20, and master_key sits between factura and pagos.
  EXPECT_EQ(cuerpo, R"({"p_payload":{"factura":{"id_pos":"v1","sede_id":"s1","total":20},"master_key":")" + token +
                        R"(","pagos":[]}})");
  // Text that does not parse gets an error of the permanent class, as sending the same text again
  // could not end differently.
  auto mal = vender("no json");
  ASSERT_FALSE(mal.has_value());
  EXPECT_TRUE(mal.error().mensaje.starts_with("error parseando payload: ")) << mal.error().mensaje;
  EXPECT_TRUE(salida::isPermanentValidationError(mal.error().mensaje));
}

TEST_F(VentaSalidaTest, LaMarcaDeSesionMuertaRenuevaAunEnUn200) {
  // Copied before the send, because the renewal overwrites token in place.
  const std::string viejo = token;
  nube.expirarToken(viejo);
  ASSERT_TRUE(vender());
  auto l = llamadas();
  // The first call goes out with the expired token and the second with the renewed one. Both the
  // body key and the Authorization header must change, or the repeat would carry two different
  // sessions.
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].json()["p_payload"]["master_key"], viejo);
  EXPECT_NE(token, viejo);
  EXPECT_EQ(l[1].json()["p_payload"]["master_key"], token);
  EXPECT_EQ(l[1].cabecera("Authorization"), "Bearer " + token);
  EXPECT_EQ(nube.filas("ventas_facturas").size(), 1u);
}

TEST_F(VentaSalidaTest, SinRenovacionSeRepiteConLaClavePublica) {
  // With an empty refresh token there is nothing to renew with, so the 401 below has to be
  // answered by a repeat under the public key.
  ASSERT_TRUE(guardarRefreshToken(app, "").has_value());
  token = nube.clave();
  nube.fallar("POST", "/rest/v1/rpc/upsert_venta_pos", nube_local::Falla{.estado = 401, .cuerpo = "{}", .veces = 1});
  ASSERT_TRUE(vender());
  auto l = llamadas();
  ASSERT_EQ(l.size(), 2u);
  for (const auto& s : l) {
    EXPECT_EQ(s.cabecera("Authorization"), "Bearer " + nube.clave());
    EXPECT_EQ(s.json()["p_payload"]["master_key"], nube.clave());
  }
}

TEST_F(VentaSalidaTest, SiLaSegundaSeCaeQuedaLaPrimera) {
  // This fault is used up by the first call, so the cuts registered next fall on the repeat.
  nube.fallar("POST", "/rest/v1/rpc/upsert_venta_pos",
              nube_local::Falla{.estado = 401, .cuerpo = "{\"m\":\"no\"}", .veces = 1});
  // Twice: the keyed upsert may be re-sent once by the transport on a fresh
  // connection, and that repeat must fall too.
  nube.fallar("POST", "/rest/v1/rpc/upsert_venta_pos", nube_local::Falla{.cortarConexion = true, .veces = 2});
  auto r = vender();
  ASSERT_FALSE(r.has_value());
  // The caller gets the 401 of the first attempt, not the network error of the second, so the
  // answer the cloud did give is not lost.
  EXPECT_EQ(r.error().mensaje, "HTTP 401: {\"m\":\"no\"}");

  // The transport may have used one or both of the cuts, so what is left is cleared before going
  // on.
  nube.quitarFallas();
  // A loopback port where no server is expected to listen, so the connection itself fails and the
  // error takes the network prefix, which counts as transient.
  auto caida = salida::enviarViaRPC(app, cliente8s, "http://127.0.0.1:9", nube.clave(), token, kDoc);
  ASSERT_FALSE(caida.has_value());
  EXPECT_TRUE(caida.error().mensaje.starts_with("error de red: ")) << caida.error().mensaje;
  EXPECT_TRUE(salida::isTransientCloudError(caida.error().mensaje));
}

TEST_F(VentaSalidaTest, SoloLosPagosConDetallesSeCompletan) {
  // Five entries, two patches. "solo" has no details, "falso" has only an empty reference and a
  // false flag, and the last is not an object. "texto" is patched for its alias, but its
  // verificado is a string and not a boolean, so it is left out.
  const std::string doc =
      R"({"factura":{"id_pos":"v2","sede_id":"s1"},"pagos":[)"
      R"({"id_pos":"solo"},{"id_pos":"falso","referencia":"","verificado":false},)"
      R"({"id_pos":"con ref","monto":5,"referencia":"0042","verificado":true},)"
      R"({"id_pos":"texto","verificado":"true","cuenta_receptora_alias":"Mercantil"},"no es objeto"]})";
  ASSERT_TRUE(vender(doc));
  auto p = parches();
  ASSERT_EQ(p.size(), 2u);
  // The space in the id is encoded as a plus sign. The amount of 5 is absent from the patch body,
  // since the sale itself already carried it.
  EXPECT_EQ(p[0].consulta, "id_pos=eq.con+ref");
  EXPECT_EQ(p[0].json(), (Json{{"referencia", "0042"}, {"verificado", true}}));
  EXPECT_EQ(p[1].consulta, "id_pos=eq.texto");
  EXPECT_EQ(p[1].json(), (Json{{"cuenta_receptora_alias", "Mercantil"}}));
  // A refused PATCH leaves the sale accepted.
  nube.fallar("PATCH", "/rest/v1/ventas_pagos", nube_local::Falla{.estado = 500, .cuerpo = "x"});
  EXPECT_TRUE(vender(doc).has_value());
}

TEST_F(VentaSalidaTest, LaFuncionDeLaNubeGuardaUnaVentaPorPedido) {
  ASSERT_TRUE(vender());
  ASSERT_TRUE(vender());
  // Rebuilt with new line and payment ids, as the reconciliation does.
  std::string rehecha = kDoc;
  // The quotes are part of the match, and the new ids have the same length, so the rest of the
  // document stays as it was.
  rehecha.replace(rehecha.find("\"d1\""), 4, "\"d9\"");
  rehecha.replace(rehecha.find("\"g1\""), 4, "\"g9\"");
  ASSERT_TRUE(vender(rehecha));
  auto facturas = nube.filas("ventas_facturas");
  ASSERT_EQ(facturas.size(), 1u);
  // The document names no company, so the function has to fill it in.
  EXPECT_EQ(facturas[0]["empresa_id"], pruebas::kEmpresa);
  EXPECT_EQ(facturas[0]["estado_activo"], true);
  auto lineas = nube.filas("ventas_detalles");
  ASSERT_EQ(lineas.size(), 1u);
  // The resent sale replaces its lines: d1 is gone, not kept beside d9. The line points to the
  // cloud's own invoice id, not to the order id v1.
  EXPECT_EQ(lineas[0]["id_pos"], "d9");
  EXPECT_EQ(lineas[0]["factura_id"], facturas[0]["id"]);
  auto pagos = nube.filas("ventas_pagos");
  ASSERT_EQ(pagos.size(), 1u);
  EXPECT_EQ(pagos[0]["id_pos"], "g9");
  // Without the order id the cloud refuses it for good.
  auto r = vender(R"({"factura":{"sede_id":"s1"}})");
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(salida::isPermanentValidationError(r.error().mensaje)) << r.error().mensaje;
}

TEST_F(VentaSalidaTest, UnaRespuestaPerdidaTrasEscribirSeReintentaSinDuplicar) {
  // The function runs and writes its rows, but the answer never reaches the sender. That is why
  // the sale is already there after a failed send, and why the error must be transient: the repeat
  // finds v1 and leaves one invoice, line and payment.
  nube.fallar("POST", "/rest/v1/rpc/upsert_venta_pos", nube_local::Falla{.veces = 1, .tragarRespuesta = true});
  auto r = vender();
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(salida::isTransientCloudError(r.error().mensaje)) << r.error().mensaje;
  EXPECT_EQ(nube.filas("ventas_facturas").size(), 1u);
  ASSERT_TRUE(vender());
  EXPECT_EQ(nube.filas("ventas_facturas").size(), 1u);
  EXPECT_EQ(nube.filas("ventas_detalles").size(), 1u);
  EXPECT_EQ(nube.filas("ventas_pagos").size(), 1u);
}

// Inherits the sale side as well, so a test can sell and void the same order, in either order,
// against the same tables.
class AnulacionSalidaTest : public VentaSalidaTest {
 protected:
  Resultado<void> anular(const std::string& cuerpo) {
    nube.limpiarSolicitudes();
    return salida::enviarAnularVentaRPC(app, cliente8s, nube.url(), nube.clave(), token, cuerpo);
  }
  void responderAnulacion(RespuestaRpc r) {
    nube.registrarRpc("anular_venta_pos_cloud", [r](const Json&, const nube_local::Solicitud&) { return r; });
  }
};

TEST_F(AnulacionSalidaTest, LaMismaAnulacionDosVecesEsUnaFilaYLaVentaInactivaUnaVez) {
  ASSERT_TRUE(vender());
  const std::string cuerpo = R"({"p_id_pos":"v1","p_motivo":"Prueba"})";
  ASSERT_TRUE(anular(cuerpo));
  // Taken after the first void. If the second one touched the invoice again, updated_at would move
  // and the last check would fail; the repeat shows only in veces, which reaches 2.
  const std::string marca = nube.filas("ventas_facturas")[0]["updated_at"];
  ASSERT_TRUE(anular(cuerpo));
  // anular() clears the log, so entry 0 is the second void. Its body must leave byte for byte as
  // given.
  EXPECT_EQ(nube.solicitudes("POST", "/rest/v1/rpc/anular_venta_pos_cloud")[0].cuerpo, cuerpo);
  auto filas = nube.filas("anulaciones_venta");
  ASSERT_EQ(filas.size(), 1u);
  EXPECT_EQ(filas[0]["veces"], 2);
  EXPECT_EQ(nube.filas("ventas_facturas")[0]["estado_activo"], false);
  EXPECT_EQ(nube.filas("ventas_facturas")[0]["updated_at"], marca);
}

// The till posts a void at once, before the worker has sent its sale.
TEST_F(AnulacionSalidaTest, UnaVentaQueLlegaTrasSuAnulacionLlegaInactiva) {
  ASSERT_TRUE(anular(R"({"p_id_pos":"v1","p_motivo":"Prueba"})"));
  ASSERT_TRUE(vender());
  // Sent twice because the upsert of an existing row must not bring the sale back to active
  // either.
  ASSERT_TRUE(vender());
  ASSERT_EQ(nube.filas("ventas_facturas").size(), 1u);
  EXPECT_EQ(nube.filas("ventas_facturas")[0]["estado_activo"], false);
}

TEST_F(AnulacionSalidaTest, CadaRespuestaDeLaAnulacion) {
  // Of the 200 answers, the one with an explicit ok false is refused. An object without ok, or a
  // body that is just a string, passes as accepted.
  struct Caso {
    int estado;
    Json cuerpo;
    const char* error;
  } casos[] = {
      {200, Json{{"ok", true}}, ""},
      {200, Json{{"hecho", 1}}, ""},
      {200, "no es json", ""},
      {200, Json{{"ok", false}, {"error", "venta no encontrada"}}, "RPC anular error: venta no encontrada"},
      {500, Json{{"m", "x"}}, "HTTP 500: {\"m\":\"x\"}"},
  };
  for (const auto& c : casos) {
    responderAnulacion({c.estado, c.cuerpo});
    auto r = anular("{}");
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().mensaje, c.error);
    }
  }
  auto caida = salida::enviarAnularVentaRPC(app, cliente8s, "http://127.0.0.1:9", nube.clave(), token, "{}");
  ASSERT_FALSE(caida.has_value());
  EXPECT_TRUE(caida.error().mensaje.starts_with("error de red en anulación: ")) << caida.error().mensaje;
}

TEST_F(AnulacionSalidaTest, LasFilasViejasDeAnulacionYLasNotas) {
  // An or= filter with an id makes the row a void: id_pos wins over id, so the first gives L7, and
  // id serves when it stands alone. A plain id_pos=eq. filter, or an or= with an empty value,
  // stays an ordinary PATCH.
  struct Caso {
    const char* entidad;
    const char* anulada;  // "" for a PATCH
  } casos[] = {
      {"ventas_facturas?or=(id_pos.eq.L7,id.eq.N4)", "L7"},
      {"ventas_facturas?or=(id.eq.N4)", "N4"},
      {"ventas_facturas?id_pos=eq.L7", ""},
      {"ventas_facturas?or=(id_pos.eq.)", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entidad);
    nube.limpiarSolicitudes();
    const std::string nota = R"({"notas":"sin hielo"})";
    (void)salida::enviarAnulacionLegacyRPC(app, cliente8s, nube.url(), nube.clave(), token, c.entidad, nota);
    auto anulaciones = nube.solicitudes("POST", "/rest/v1/rpc/anular_venta_pos_cloud");
    auto parches = nube.solicitudes("PATCH", "/rest/v1/ventas_facturas");
    if (std::string(c.anulada).empty()) {
      EXPECT_TRUE(anulaciones.empty());
      ASSERT_EQ(parches.size(), 1u);
      // "ventas_facturas?" is 16 characters long, so what remains is the filter, which must reach
      // the cloud unchanged.
      EXPECT_EQ(parches[0].consulta, std::string(c.entidad).substr(16));
      EXPECT_EQ(parches[0].cuerpo, nota);
    } else {
      EXPECT_TRUE(parches.empty());
      ASSERT_EQ(anulaciones.size(), 1u);
      // The void carries fixed reason, cashier and manager texts. The row's own body, here the
      // note, does not travel with it.
      EXPECT_EQ(anulaciones[0].json(), (Json{{"p_id_pos", c.anulada},
                                             {"p_motivo", "Anulación POS sincronizada"},
                                             {"p_cajero", "Cajero POS"},
                                             {"p_gerente", "Gerencia"}}));
    }
  }
}

}  // namespace
}  // namespace tarvo::sync
