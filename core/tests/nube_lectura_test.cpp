/*
 * Covers the read that fetches rows from the cloud and hands back the raw body. A 401 or 403
 * brings one renewal and one repeat, other failures become an error at once, and the caller's
 * token is replaced as soon as a renewal succeeds, whatever happens to the repeat. The fixture's
 * address carries a PIN as a filter, so the tests can also check that the query part stays out of
 * log lines and error messages.
 */
#include <gtest/gtest.h>

#include "core/nube/lectura.h"
#include "core/tests/nube_entorno.h"

namespace tarvo::nube {
namespace {

using namespace std::chrono_literals;
using nube_local::Falla;
using nube_local::Json;

class GetSupabaseTest : public pruebas::EntornoNube {
 protected:
  void SetUp() override {
    EntornoNube::SetUp();
    nube.insertar("productos", Json{{"id", "p1"}, {"empresa_id", "e1"}, {"pin_seguridad", "9876"}});
    // The value 9876 is a marker: finding it in a log or an error means the query leaked.
    url = nube.url() + "/rest/v1/productos?select=id&empresa_id=eq.e1&pin_seguridad=eq.9876";
  }
  LecturaNube lectura() { return LecturaNube{nube.clave(), renovar()}; }
  // The token goes in as a variable the call may change, so after a renewal the fixture holds the
  // new one.
  Resultado<std::string> leer() { return getSupabase(cliente, url, token, lectura()); }
  std::size_t lecturas() const { return nube.solicitudes("GET", "/rest/v1/productos").size(); }

  http::Cliente cliente{2s};
  std::string url;
};

TEST_F(GetSupabaseTest, Un2xxDevuelveElCuerpoConSoloDosCabeceras) {
  nube.insertar("productos", Json{{"id", "p2"}});
  url = nube.url() + "/rest/v1/productos?select=id&order=id.desc";
  auto r = leer();
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  // Parsed before comparing, so spacing does not matter; descending order puts p2 before p1, which
  // shows that the query reached the server.
  EXPECT_EQ(Json::parse(*r), Json::parse(R"([{"id":"p2"},{"id":"p1"}])"));
  auto s = nube.solicitudes().back();
  EXPECT_EQ(s.cabecera("apikey"), nube.clave());
  EXPECT_EQ(s.cabecera("Authorization"), "Bearer " + token);
  EXPECT_TRUE(s.cabecera("Content-Type").empty());
  EXPECT_TRUE(s.cabecera("Prefer").empty());
  EXPECT_TRUE(s.cuerpo.empty());
}

TEST_F(GetSupabaseTest, Un401O403RenuevaUnaVezYRepiteConElTokenNuevo) {
  for (int estado : {401, 403}) {
    SCOPED_TRACE(estado);
    nube.limpiarSolicitudes();
    // Fails once, so the repeat reaches the real rows and returns p1.
    nube.fallar("GET", "/rest/v1/productos", Falla{.estado = estado, .veces = 1});
    avanzar(10s);  // past the reuse window: each round renews
    const std::string anterior = token;
    testing::internal::CaptureStderr();
    auto r = leer();
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_EQ(Json::parse(*r)[0]["id"], "p1");
    EXPECT_NE(token, anterior);
    EXPECT_EQ(token, cred->sesion);
    EXPECT_EQ(renovaciones(), 1u);
    EXPECT_EQ(lecturas(), 2u);
    // The logged address ends where the question mark would begin, which keeps the filters out
    // while still naming the table.
    EXPECT_NE(log.find("[SyncInward] Token expirado (" + std::to_string(estado) + ") al consultar " + nube.url() +
                       "/rest/v1/productos. Renovando sesión..."),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("9876"), std::string::npos);
  }
}

TEST_F(GetSupabaseTest, RenovacionFallidaDejaLaPrimeraRespuesta) {
  // Leaves the renewal nothing to spend, so the first 401 is the final answer and the token stays
  // as it was.
  cred->refresco.clear();
  // Longer than the 512 characters an error quotes: of the 600, the last 88 must be cut.
  const std::string cuerpo(600, 'z');
  nube.fallar("GET", "/rest/v1/productos", Falla{.estado = 401, .cuerpo = cuerpo});
  const std::string anterior = token;
  auto r = leer();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "Supabase HTTP 401 (Unauthorized) al consultar " + nube.url() +
                                   "/rest/v1/productos: " + std::string(512, 'z'));
  EXPECT_EQ(token, anterior);
  EXPECT_EQ(lecturas(), 1u);
}

TEST_F(GetSupabaseTest, NuncaHayUnTercerIntento) {
  // Without a count the repeat is refused too; the second 403 is returned as the error and no
  // further renewal is tried.
  nube.fallar("GET", "/rest/v1/productos", Falla{.estado = 403, .cuerpo = "no"});
  auto r = leer();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje.rfind("Supabase HTTP 403 (Forbidden)", 0), 0u) << r.error().mensaje;
  EXPECT_EQ(lecturas(), 2u);
  EXPECT_EQ(renovaciones(), 1u);
  EXPECT_EQ(token, cred->sesion);  // renewed even though the repeat failed
}

TEST_F(GetSupabaseTest, ReintentoQueNoSePuedeEnviarDejaLaPrimeraRespuesta) {
  // Faults apply in the order they were added: the 401 answers the first read, and the cuts then
  // hit the repeat.
  nube.fallar("GET", "/rest/v1/productos", Falla{.estado = 401, .cuerpo = "expirado", .veces = 1});
  // Twice: the transport sends a request again, once, when a reused
  // connection closes with no answer.
  nube.fallar("GET", "/rest/v1/productos", Falla{.cortarConexion = true, .veces = 2});
  auto r = leer();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje.rfind("Supabase HTTP 401 (Unauthorized)", 0), 0u) << r.error().mensaje;
  // The new session is kept although the repeat was lost; the old refresh token is already spent.
  EXPECT_EQ(token, cred->sesion);
}

TEST_F(GetSupabaseTest, OtrosEstadosNoRenuevan) {
  for (int estado : {400, 404, 500}) {
    SCOPED_TRACE(estado);
    nube.limpiarSolicitudes();
    // The previous status has no count and would otherwise remain for this round.
    nube.quitarFallas();
    nube.fallar("GET", "/rest/v1/productos", Falla{.estado = estado, .cuerpo = "x"});
    auto r = leer();
    ASSERT_FALSE(r.has_value());
    EXPECT_NE(r.error().mensaje.find("Supabase HTTP " + std::to_string(estado)), std::string::npos);
    EXPECT_EQ(lecturas(), 1u);
    EXPECT_EQ(renovaciones(), 0u);
  }
}

TEST_F(GetSupabaseTest, FallosDeRedYDeConstruccionSinLaConsulta) {
  // The answer takes 500 ms and the client waits 100 ms, so the read ends in a timeout.
  nube.fallar("GET", "/rest/v1/productos", Falla{.demora = 500ms});
  http::Cliente impaciente(100ms);
  auto r = getSupabase(impaciente, url, token, lectura());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje.rfind("error de red al conectar con Supabase (" + nube.url() + "/rest/v1/productos): ", 0),
            0u)
      << r.error().mensaje;
  EXPECT_NE(r.error().mensaje.find("timeout"), std::string::npos);

  // The client does not accept this scheme, so the failure comes while building the request and
  // has different wording from a network failure. The query is left out here as well.
  std::string ftp = "ftp://127.0.0.1/rest/v1/productos?pin=9876";
  r = getSupabase(cliente, ftp, token, lectura());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje.rfind("error construyendo request a ftp://127.0.0.1/rest/v1/productos: ", 0), 0u)
      << r.error().mensaje;

  for (const auto& m : {r.error().mensaje}) {
    EXPECT_EQ(m.find("9876"), std::string::npos);
    EXPECT_EQ(m.find(token), std::string::npos);
  }
}

TEST_F(GetSupabaseTest, SinClaveNoSeEnviaNada) {
  // An empty key is caught before sending and reported as a network error, although the address
  // and the token are good.
  auto r = getSupabase(cliente, url, token, LecturaNube{"", renovar()});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, TipoError::Red);
  EXPECT_TRUE(nube.solicitudes().empty());
}

}  // namespace
}  // namespace tarvo::nube
