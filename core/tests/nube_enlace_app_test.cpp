// The cloud session and company id wired to the real settings row and
// credential store: what a renewal reads and leaves behind.
#include <gtest/gtest.h>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "core/nube/empresa.h"
#include "core/nube/sesion.h"
#include "platform/credenciales/credenciales.h"
#include "platform/http/cliente.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo {
namespace {

struct EnlaceApp : ::testing::Test {
  void SetUp() override {
    fijarAlmacenCredenciales(app, credenciales::almacenArchivo(dir / "credenciales.json"));
    ASSERT_TRUE(nube.iniciar().has_value());
    nube.agregarUsuario("cajero@demo", "clave-demo", "u1");
    auto db = bd::InitDB(":memory:");
    ASSERT_TRUE(db);
    app.fijarDb(*db);
    ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ? WHERE id = 1",
                                   {nube.url(), nube.clave()}));
  }
  // Members are destroyed in reverse order: the app goes first, then the folder holding its
  // credentials file, then the server it talks to.
  nube_local::NubeLocal nube;
  pruebas::CarpetaTemporal dir;
  App app{nullptr, nullptr};
};

TEST_F(EnlaceApp, LaRenovacionUsaYReemplazaLasCredencialesGuardadas) {
  auto s = nube.emitirSesion("u1");
  ASSERT_TRUE(guardarRefreshToken(app, s.refresh_token));
  auto r = nube::RenovarSesionSupabase(app);
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  EXPECT_FALSE(r->empty());
  // The renewed access token must also be stored where GetMasterKey reads it, not just returned.
  EXPECT_EQ(GetMasterKey(app), *r);
  // The stand-in's refresh tokens work once: a new one must have been kept.
  const std::string nuevo = obtenerRefreshToken(app);
  EXPECT_FALSE(nuevo.empty());
  EXPECT_NE(nuevo, s.refresh_token);
}

TEST_F(EnlaceApp, SinRefreshTokenLaRenovacionFallaSinEnviarNada) {
  auto r = nube::RenovarSesionSupabase(app);
  EXPECT_FALSE(r.has_value());
  // The missing token is noticed before the request is built, so the server sees nothing.
  EXPECT_TRUE(nube.solicitudes("POST", "/auth/v1/token").empty());
}

TEST_F(EnlaceApp, LaEmpresaGuardadaEnLaFilaSeUsaSinPreguntarALaNube) {
  ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET empresa_id = 'emp-7' WHERE id = 1"));
  nube::cacheEmpresa(app).fijar("");
  http::Cliente cliente(std::chrono::seconds(5));
  auto e = nube::obtenerEmpresaYToken(app, cliente, "sede-1", "tok");
  EXPECT_EQ(e.empresa_id, "emp-7") << e.error.value_or(Error{}).mensaje;
}

}  // namespace
}  // namespace tarvo
