// The generic REST sender against the stand-in: each kind of outbox row
// becomes the request the cloud expects, refusals and dropped connections
// come back as texts the error classes read, and the token a reply echoes
// never reaches the outbox or the log.
#include <gtest/gtest.h>

#include "core/configuracion/credenciales_nube.h"
#include "sync/salida/clases_error.h"
#include "sync/salida/redaccion.h"
#include "sync/salida/rest.h"
#include "sync/tests/salida_entorno.h"

namespace tarvo::sync {
namespace {

using namespace std::chrono_literals;
using nube_local::Json;

// Calls the sender directly, with no queue or flush around it, so each test sees the result of one
// row.
class RestSalidaTest : public pruebas::EntornoBajada {
 protected:
  void SetUp() override {
    EntornoBajada::SetUp();
    for (const char* t : {"pos_cuentas_abiertas", "auditoria_pos", "ventas_facturas"}) nube.crearTabla(t);
    // Declares the pair of columns that identifies a row, the same pair the sender is expected to
    // name in on_conflict for this table.
    nube.crearTabla("clientes_extra", {"empresa_id", "id_pos"});
  }
  // The request log is cleared first, so after each call it holds only what that one row caused,
  // including any renewal or repeat.
  Resultado<void> enviar(const std::string& entidad, const std::string& operacion, const std::string& payload) {
    nube.limpiarSolicitudes();
    return salida::enviarViaREST(app, cliente8s, nube.url(), nube.clave(), token, "fila-1", entidad, operacion,
                                 payload, 0);
  }
};

// The first three fields are the outbox row, the last three the request it must become.
struct Linea {
  const char* entidad;
  const char* operacion;
  const char* payload;
  const char* metodo;
  const char* ruta;
  const char* consulta;
};

// UPSERT and INSERT become POST, UPDATE becomes PATCH and DELETE stays DELETE. Whatever follows
// the ? in the entity becomes the query; a POST without one gets on_conflict instead, as the last
// case shows by carrying its own filter and no on_conflict.
TEST_F(RestSalidaTest, CadaFilaEsLaPeticionQueEsperaLaNube) {
  // The row that the PATCH case below is aimed at.
  nube.insertar("clientes", Json{{"id", "k1"}, {"id_pos", "k1"}, {"empresa_id", "e1"}});
  const Linea casos[] = {
      {"pos_cuentas_abiertas", "UPSERT", R"({"id":"m1","sede_id":"s1","numero_documento":"Mesa 4"})", "POST",
       "/rest/v1/pos_cuentas_abiertas", "on_conflict=id"},
      {"pos_cuentas_abiertas?id=eq.m1", "DELETE", "{}", "DELETE", "/rest/v1/pos_cuentas_abiertas", "id=eq.m1"},
      {"productos", "UPSERT", R"({"id":"p9","nombre":"Té"})", "POST", "/rest/v1/productos", "on_conflict=id"},
      {"clientes", "UPSERT", R"({"id_pos":"k2","empresa_id":"e1","nombre":"Ana"})", "POST", "/rest/v1/clientes",
       "on_conflict=empresa_id,id_pos"},
      {"clientes?or=(id.eq.k1,id_pos.eq.k1)&empresa_id=eq.e1", "UPDATE", R"({"lista_precio_id":"l1"})", "PATCH",
       "/rest/v1/clientes", "or=(id.eq.k1,id_pos.eq.k1)&empresa_id=eq.e1"},
      {"auditoria_pos", "INSERT", R"({"id":"a1","accion":"ANULACION"})", "POST", "/rest/v1/auditoria_pos",
       "on_conflict=id"},
      {"ventas_facturas?id_pos=eq.v1", "UPDATE", R"({"notas":"x"})", "PATCH", "/rest/v1/ventas_facturas",
       "id_pos=eq.v1"},
      {"clientes_extra", "UPSERT", R"({"id_pos":"k3","empresa_id":"e1"})", "POST", "/rest/v1/clientes_extra",
       "on_conflict=empresa_id,id_pos"},
      {"auditoria_pos?sede_id=eq.s1", "INSERT", R"({"id":"a2"})", "POST", "/rest/v1/auditoria_pos", "sede_id=eq.s1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.entidad);
    auto r = enviar(c.entidad, c.operacion, c.payload);
    EXPECT_TRUE(r.has_value()) << r.error().mensaje;
    auto s = nube.solicitudes();
    // One request per row: a row that is accepted causes no renewal or repeat.
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].metodo, c.metodo);
    EXPECT_EQ(s[0].ruta, c.ruta);
    EXPECT_EQ(s[0].consulta, c.consulta);
    // The payload travels byte for byte as it was queued.
    EXPECT_EQ(s[0].cuerpo, c.payload);
    // Only a POST asks for duplicates to be merged, which makes sending the same row twice
    // harmless. PATCH and DELETE send no Prefer header.
    EXPECT_EQ(s[0].cabecera("Prefer"), std::string(c.metodo) == "POST" ? "resolution=merge-duplicates" : "");
    EXPECT_EQ(s[0].cabecera("Authorization"), "Bearer " + token);
    EXPECT_EQ(s[0].cabecera("apikey"), nube.clave());
  }
  // The cases run in order on the same tables: m1 is created by the first and deleted by the
  // second.
  EXPECT_TRUE(nube.filas("pos_cuentas_abiertas").empty());
  // k1 from above plus k2. The PATCH changes k1 and adds nothing.
  EXPECT_EQ(nube.filas("clientes").size(), 2u);
  EXPECT_EQ(nube.filas("auditoria_pos").size(), 2u);
}

TEST_F(RestSalidaTest, UnaSegundaCuentaAbiertaDeLaMismaMesaSeNiegaComoLaNube) {
  ASSERT_TRUE(enviar("pos_cuentas_abiertas", "UPSERT", R"({"id":"m1","sede_id":"s1","numero_documento":"Mesa 4"})"));
  // The same account again is an upsert; another account on the table is not.
  ASSERT_TRUE(enviar("pos_cuentas_abiertas", "UPSERT", R"({"id":"m1","sede_id":"s1","numero_documento":"Mesa 4"})"));
  ASSERT_TRUE(enviar("pos_cuentas_abiertas", "UPSERT", R"({"id":"m3","sede_id":"s1","numero_documento":""})"));
  // The same table name in another branch is accepted: the rule holds within one branch.
  ASSERT_TRUE(enviar("pos_cuentas_abiertas", "UPSERT", R"({"id":"m4","sede_id":"s2","numero_documento":"Mesa 4"})"));
  auto r = enviar("pos_cuentas_abiertas", "UPSERT", R"({"id":"m2","sede_id":"s1","numero_documento":"Mesa 4"})");
  ASSERT_FALSE(r.has_value());
  // The status comes first and the cloud's body after it, so the code and the index name below
  // stay readable in the error. 23505 is PostgreSQL's unique violation.
  EXPECT_TRUE(r.error().mensaje.starts_with("HTTP 409: ")) << r.error().mensaje;
  EXPECT_NE(r.error().mensaje.find("\"code\":\"23505\""), std::string::npos);
  EXPECT_NE(r.error().mensaje.find("idx_unica_mesa_abierta"), std::string::npos);
  // m1, m3 and m4. The repeated m1 added no row and m2 was refused.
  EXPECT_EQ(nube.filas("pos_cuentas_abiertas").size(), 3u);
}

// The steps share one session and must keep their order: the renewal needs the refresh token,
// which the step after it erases.
TEST_F(RestSalidaTest, RenovacionesRechazosYConexionesCaidas) {
  // A DELETE answered 204 with an empty body.
  auto r = enviar("pos_cuentas_abiertas?id=eq.nadie", "DELETE", "{}");
  EXPECT_TRUE(r.has_value());

  // 403, a working renewal, then 201.
  const std::string viejo = token;
  // Fails once only, so the repeat with the renewed token gets the real answer.
  nube.fallar("POST", "/rest/v1/productos", nube_local::Falla{.estado = 403, .cuerpo = "{\"m\":\"no\"}", .veces = 1});
  r = enviar("productos", "UPSERT", R"({"id":"p7"})");
  EXPECT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_NE(token, viejo);
  // One renewal for the send; the log was cleared when it began.
  EXPECT_EQ(nube.solicitudes("POST", "/auth/v1/token").size(), 1u);

  // 403 and no refresh token: the first reply decides.
  ASSERT_TRUE(guardarRefreshToken(app, "").has_value());
  // Without veces the fault stays until quitarFallas, which each later step needs so as not to
  // meet the previous one's reply.
  nube.fallar("POST", "/rest/v1/productos", nube_local::Falla{.estado = 403, .cuerpo = "{\"m\":\"prohibido\"}"});
  r = enviar("productos", "UPSERT", R"({"id":"p8"})");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "HTTP 403: {\"m\":\"prohibido\"}");
  nube.quitarFallas();

  // Any other status, with the whole body.
  nube.fallar("POST", "/rest/v1/productos", nube_local::Falla{.estado = 500, .cuerpo = "upstream\nfalló"});
  r = enviar("productos", "UPSERT", R"({"id":"p8"})");
  ASSERT_FALSE(r.has_value());
  // The line break in the body is kept in the error text.
  EXPECT_EQ(r.error().mensaje, "HTTP 500: upstream\nfalló");
  nube.quitarFallas();

  // A dropped connection: the client's own text, transient.
  nube.fallar("POST", "/rest/v1/productos", nube_local::Falla{.cortarConexion = true});
  r = enviar("productos", "UPSERT", R"({"id":"p8"})");
  ASSERT_FALSE(r.has_value());
  // The client's wording is not fixed here, only its class: it must read as transient and not as a
  // validation error, because the two are handled differently.
  EXPECT_TRUE(salida::isTransientCloudError(r.error().mensaje)) << r.error().mensaje;
  EXPECT_FALSE(salida::isPermanentValidationError(r.error().mensaje));
}

// Needs the outbox and its flush, which the direct sender tests above do without.
class RedaccionSalidaTest : public pruebas::EntornoSalida {};

TEST_F(RedaccionSalidaTest, ElTokenQueLaNubeDevuelveNoLlegaALaColaNiAlRegistro) {
  // Puts default-built senders in place, so the row goes through the real REST sender.
  salida::emisoresSalida(app) = salida::EmisoresSalida{};
  // The refusal repeats the session token inside its message, as a cloud that echoes its input
  // would.
  nube.fallar("POST", "/rest/v1/productos",
              nube_local::Falla{.estado = 422, .cuerpo = "{\"message\":\"bad master_key " + token + "\"}"});
  encolar("p1", "productos", "UPSERT", R"({"id":"p1"})", 5);
  testing::internal::CaptureStderr();
  correr(1, 1s);
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string guardado = valor("SELECT error_ultimo FROM Sync_Outbox WHERE id = 'p1'");
  // Only the token is replaced; the status and the rest of the message stay as received.
  EXPECT_EQ(guardado, "HTTP 422: {\"message\":\"bad master_key [REDACTADO]\"}");
  EXPECT_EQ(log.find(token), std::string::npos) << log;
  // Shows that the error was logged at all. Without this, the check above would also pass on an
  // empty log.
  EXPECT_NE(log.find("bad master_key [REDACTADO]"), std::string::npos) << log;
  // Classed as without the redaction: a validation error, rescheduled.
  EXPECT_EQ(estadoFila("p1"), "pendiente|1|20");
}

TEST(RedaccionTest, CadaTokenSeTapaDondeAparezca) {
  // Every occurrence is covered, not just the first. The empty token is ignored, since it would
  // match at every position.
  EXPECT_EQ(salida::redactarTokens("a tok b tok tok", {"tok", ""}), "a [REDACTADO] b [REDACTADO] [REDACTADO]");
  // Several tokens can be given, such as the one before and after a renewal; one that does not
  // occur changes nothing.
  EXPECT_EQ(salida::redactarTokens("xy nuevo", {"viejo", "nuevo"}), "xy [REDACTADO]");
  // A token inside the mark itself does not loop.
  EXPECT_EQ(salida::redactarTokens("RED", {"RED"}), "[REDACTADO]");
}

}  // namespace
}  // namespace tarvo::sync
