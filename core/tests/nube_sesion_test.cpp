/*
 * Covers the exchange of a refresh token for a new session, from reading the stored token to
 * saving both new ones. A refresh token works once, which drives most of the rules here:
 * simultaneous callers must share one renewal, a recent result is reused for a few seconds, and
 * new tokens must survive a store that cannot write. Failures leave the stored credentials as they
 * were, and neither tokens nor the key may appear in logs or errors.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/nube/peticion.h"
#include "core/nube/sesion.h"
#include "platform/http/cliente.h"
#include "core/tests/credenciales_entorno.h"
#include "core/tests/nube_entorno.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo::nube {
namespace {

using namespace std::chrono_literals;
using nube_local::Falla;
using nube_local::Json;

class RenovarSesionTest : public pruebas::EntornoNube {};

// By the time saving fails, the server has already consumed the old refresh token, so the new pair
// is the only usable one. With a cache over the store the pair lives on in memory and the renewal
// succeeds; without it the pair would be lost, so the store's error is returned.
TEST_F(RenovarSesionTest, SiElAlmacenNoGuardaLosTokensNuevosGananEnElProceso) {
  pruebas::CarpetaTemporal dir;
  bool acepta = true;
  struct Caso {
    const char* nombre;
    bool conCache;  // the process's credential cache over the store
  } casos[] = {{"con la caché del proceso", true}, {"sin nada que los retenga", false}};
  for (const auto& c : casos) {
    // The wrapper looks at acepta through the pointer, so flipping the variable makes the same
    // store refuse or accept writes midway.
    auto interior = std::make_unique<pruebas::AlmacenQueRechaza>(&acepta, credenciales::almacenArchivo(dir / c.nombre));
    std::unique_ptr<credenciales::Almacen> almacen =
        c.conCache ? credenciales::almacenEnMemoria(std::move(interior)) : std::move(interior);
    acepta = true;
    // Runs while writes are still accepted; otherwise there would be no refresh token to spend.
    ASSERT_TRUE(almacen->guardar("refresco", nube.emitirSesion("u1").refresh_token));
    AccesoSesion a;
    a.destino = [this] { return destino(); };
    // The callbacks refer to this round's store, so the access object must not be used after the
    // round ends.
    a.leerRefreshToken = [&] { return almacen->leer("refresco")->value_or(""); };
    a.guardarSesion = [&](const std::string& t) { return almacen->guardar("sesion", t); };
    a.guardarRefreshToken = [&](const std::string& t) { return almacen->guardar("refresco", t); };

    avanzar(6s);     // no token reused from the case before
    acepta = false;  // the disk is full from here on
    const std::string viejo = a.leerRefreshToken();
    testing::internal::CaptureStderr();
    auto r = renovador.renovar(a);
    const std::string log = testing::internal::GetCapturedStderr();
    // Holds in both cases: success is not announced when the tokens did not reach the store.
    EXPECT_EQ(log.find("renovado exitosamente"), std::string::npos) << c.nombre << ": " << log;
    if (!c.conCache) {
      ASSERT_FALSE(r.has_value()) << c.nombre;
      EXPECT_EQ(r.error().mensaje, "almacén no disponible");
      continue;
    }
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    // The caller gets its token, but the log must warn that it was not saved, without showing it.
    EXPECT_NE(log.find("no se pudo guardar"), std::string::npos) << log;
    EXPECT_EQ(log.find(*r), std::string::npos) << "el log muestra el token";
    EXPECT_NE(a.leerRefreshToken(), viejo);
    EXPECT_EQ(almacen->leer("sesion")->value_or(""), *r);
    // The next renewal spends the new refresh token, not the used one.
    avanzar(6s);
    // Writes are still refused here, so this works only if the refresh token came from memory; the
    // one on disk is already spent.
    auto otra = renovador.renovar(a);
    ASSERT_TRUE(otra.has_value()) << otra.error().mensaje;
    EXPECT_NE(*otra, *r);
    acepta = true;
    // Once writes work again, the held values go to the file. It is then read through a new store
    // with no cache, which must show the latest token, otra, and not the first renewal's.
    ASSERT_TRUE(almacen->guardarPendientes());
    EXPECT_EQ(credenciales::almacenArchivo(dir / c.nombre)->leer("sesion")->value_or(""), *otra);
  }
}

TEST_F(RenovarSesionTest, RenuevaGuardaAmbosYEnviaLaFormaEsperada) {
  // Kept before the call, because the renewal replaces it and the request body must contain the
  // old one.
  const std::string refrescoViejo = cred->refresco;
  testing::internal::CaptureStderr();
  auto r = renovador.renovar(accesoSesion());
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_EQ(cred->sesion, *r);
  EXPECT_NE(cred->refresco, refrescoViejo);
  EXPECT_NE(log.find("[Auth] Token de Supabase renovado exitosamente."), std::string::npos);
  EXPECT_EQ(log.find(*r), std::string::npos);

  auto enviadas = nube.solicitudes("POST", "/auth/v1/token");
  ASSERT_EQ(enviadas.size(), 1u);
  const auto& s = enviadas[0];
  EXPECT_EQ(s.consulta, "grant_type=refresh_token");
  EXPECT_EQ(s.json(), (Json{{"refresh_token", refrescoViejo}}));
  EXPECT_EQ(s.cabecera("apikey"), nube.clave());
  EXPECT_EQ(s.cabecera("Content-Type"), "application/json");
  // The renewal identifies itself by the key and the refresh token; no access token is sent, as it
  // may already have expired.
  EXPECT_TRUE(s.cabecera("Authorization").empty());

  // The new token opens the tables; the old one served its single use.
  nube.insertar("perfiles", Json{{"id", "u1"}});
  http::Cliente c(2s);
  auto leido = c.get(nube.url() + "/rest/v1/perfiles", cabecerasNube(destino(), *r));
  ASSERT_TRUE(leido.has_value());
  EXPECT_EQ(leido->estado, 200);
}

TEST_F(RenovarSesionTest, DentroDeCincoSegundosDevuelveElMismoSinPedir) {
  auto primero = renovador.renovar(accesoSesion());
  ASSERT_TRUE(primero.has_value()) << primero.error().mensaje;
  // One second is inside the reuse window, so the remembered token comes back and the server still
  // counts one request.
  avanzar(1s);
  auto segundo = renovador.renovar(accesoSesion());
  ASSERT_TRUE(segundo.has_value());
  EXPECT_EQ(*segundo, *primero);
  EXPECT_EQ(renovaciones(), 1u);

  avanzar(5s);  // 6 s after the first
  auto tercero = renovador.renovar(accesoSesion());
  ASSERT_TRUE(tercero.has_value()) << tercero.error().mensaje;
  EXPECT_NE(*tercero, *primero);
  EXPECT_EQ(renovaciones(), 2u);
}

TEST_F(RenovarSesionTest, DosQueLleganJuntosCausanUnaSolaRenovacion) {
  // The answer is slow, so the second caller arrives while the first waits.
  nube.fallar("POST", "/auth/v1/token", Falla{.demora = 300ms, .veces = 1});
  Resultado<std::string> a, b;
  // Either thread may go first. The test's clock stands still, so the one that had to wait is
  // inside the reuse window however long the answer took, and receives the same token without
  // spending a refresh token again.
  std::thread h1([&] { a = renovador.renovar(accesoSesion()); });
  std::thread h2([&] { b = renovador.renovar(accesoSesion()); });
  h1.join();
  h2.join();
  ASSERT_TRUE(a.has_value() && b.has_value());
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(renovaciones(), 1u);
}

TEST_F(RenovarSesionTest, RespuestasIncompletasOErroneas) {
  struct Caso {
    std::string nombre;
    Falla falla;
    std::string error;          // "" when it succeeds
    bool guardaRefresco = false;
  };
  // Success needs exactly status 200 and a non-empty text access_token: the 201 row fails despite
  // carrying a token. A missing or non-text refresh_token does not spoil the renewal; the stored
  // one is kept.
  const std::vector<Caso> casos = {
      {"sin refresh_token conserva el anterior", Falla{.estado = 200, .cuerpo = R"({"access_token":"tok-nuevo"})"}, ""},
      {"refresh_token no textual cuenta como vacío",
       Falla{.estado = 200, .cuerpo = R"({"access_token":"tok-nuevo","refresh_token":7})"}, ""},
      {"access_token vacío", Falla{.estado = 200, .cuerpo = R"({"access_token":"","refresh_token":"r2"})"},
       "no se recibió access_token al renovar"},
      {"access_token no textual", Falla{.estado = 200, .cuerpo = R"({"access_token":5})"},
       "no se recibió access_token al renovar"},
      {"cuerpo que no es JSON", Falla{.estado = 200, .cuerpo = "<html>"}, "no se recibió access_token al renovar"},
      {"estado distinto de 200", Falla{.estado = 201, .cuerpo = R"({"access_token":"tok"})"},
       "error renovando token HTTP 201"},
      {"refresco rechazado", Falla{.estado = 400, .cuerpo = R"({"error":"invalid_grant"})"},
       "error renovando token HTTP 400"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    nube.quitarFallas();
    nube.fallar("POST", "/auth/v1/token", c.falla);
    // Each row needs its own renewer: the clock does not move, so a shared one would return the
    // token remembered from an earlier row without asking.
    nube::RenovadorSesion propio{[r = ahora] { return *r; }};
    cred->sesion = "tok-anterior";
    cred->refresco = "ref-anterior";
    auto r = propio.renovar(accesoSesion());
    if (c.error.empty()) {
      ASSERT_TRUE(r.has_value()) << r.error().mensaje;
      EXPECT_EQ(*r, "tok-nuevo");
      EXPECT_EQ(cred->sesion, "tok-nuevo");
    } else {
      ASSERT_FALSE(r.has_value());
      EXPECT_EQ(r.error().mensaje, c.error);
      EXPECT_EQ(cred->sesion, "tok-anterior");
    }
    // Holds for failures too: the row with an empty access_token brings "r2", which must not be
    // saved.
    EXPECT_EQ(cred->refresco, "ref-anterior");
    // A failure is not remembered: the next call asks again.
    if (!c.error.empty()) {
      nube.quitarFallas();
      nube.limpiarSolicitudes();
      (void)propio.renovar(accesoSesion());
      EXPECT_EQ(renovaciones(), 1u);
    }
  }
}

TEST_F(RenovarSesionTest, SinRefreshTokenOSinNubeNoSeEnviaNada) {
  cred->refresco.clear();
  auto r = renovador.renovar(accesoSesion());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().mensaje, "no hay refresh token configurado");

  cred->refresco = "ref";
  // A key of blanks is trimmed to nothing and counts as missing. The strings are copied into the
  // callback, so it does not depend on the loop variables.
  for (auto [url, clave] : {std::pair{"", "k"}, std::pair{"http://127.0.0.1:1", "  "}}) {
    auto sin = renovador.renovar(accesoSesion([u = std::string(url), k = std::string(clave)] {
      return destinoNube(u, k);
    }));
    ASSERT_FALSE(sin.has_value());
    EXPECT_EQ(sin.error().tipo, TipoError::Red);
  }
  EXPECT_TRUE(nube.solicitudes().empty());
  // Counts writes instead of comparing values, so that saving an identical token would be noticed.
  EXPECT_EQ(cred->escriturasSesion, 0);
}

TEST_F(RenovarSesionTest, FalloDeTransporteSeDevuelveSinCambiosNiSecretos) {
  // The cut has no count, so a transport that quietly sends the request again is cut off as well.
  nube.fallar("POST", "/auth/v1/token", Falla{.cortarConexion = true});
  const std::string refresco = cred->refresco;
  auto r = renovador.renovar(accesoSesion());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().tipo, TipoError::Red);
  // The cause stays visible in the message, while the two checks below keep the refresh token and
  // the key out of it.
  EXPECT_NE(r.error().mensaje.find("EOF"), std::string::npos) << r.error().mensaje;
  EXPECT_EQ(r.error().mensaje.find(refresco), std::string::npos);
  EXPECT_EQ(r.error().mensaje.find(nube.clave()), std::string::npos);
  EXPECT_EQ(cred->escriturasSesion, 0);
}

}  // namespace
}  // namespace tarvo::nube
