// The links the composition installs between subsystems, as the program
// has them after start-up.
#include <gtest/gtest.h>

#include "app/enlaces.h"
#include "app/subsistemas.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "sync/bajada/conductor.h"
#include "tests_comun/carpeta_temporal.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/semilla.h"

namespace tarvo {
namespace {

constexpr const char* kPrincipal = "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01";

TEST(EnlacesTest, UnaBajadaCompletaReflejaLasDeudasDeLaSede) {
  pruebas::CarpetaTemporal carpeta;
  nube_local::NubeLocal nube;
  ASSERT_TRUE(nube_local::cargarArchivoSemilla(nube, TARVO_SEMILLA_DEMO).has_value());
  ASSERT_TRUE(nube.iniciar().has_value());
  App app{nullptr, nullptr};
  fijarAlmacenCredenciales(app, credenciales::almacenArchivo(carpeta / "credenciales.json"));
  auto db = bd::InitDB(carpeta / "tarvo.db");
  ASSERT_TRUE(db.has_value());
  app.fijarDb(*db);
  for (const auto& s : subsistemas())
    if (s.iniciar) s.iniciar(app, app.tareas());
  enlazarSubsistemas(app);
  ASSERT_TRUE(app.db()->ejecutar("UPDATE Configuracion_Local SET supabase_url = ?, supabase_key = ?, sede_id = ? "
                                 "WHERE id = 1",
                                 {nube.url(), nube.clave(), kPrincipal}));
  ASSERT_TRUE(SetMasterKey(app, nube.emitirSesion("a7d4c2e1-9b3f-4e5a-8c6d-1e2f3a4b5c01").access_token));

  ASSERT_TRUE(sincronizarDesdeNubeInterno(app, true).has_value());
  std::vector<std::string> deudas;
  ASSERT_TRUE(app.db()->consultar(
      "SELECT nombre_eventual || '|' || numero_documento || '|' || monto_adeudado FROM Cuentas_Por_Cobrar "
      "WHERE estado = 'pendiente' ORDER BY numero_documento",
      {}, [&](const bd::Fila& f) { deudas.push_back(f.texto(0)); }));
  EXPECT_EQ(deudas, (std::vector<std::string>{"María Fernández|F-000090|30.0", "Eventos Caracas C.A.|F-000091|45.0",
                                              "María Fernández|F-000093|12.5", "Carlos Mendoza|F-000094|9.0"}));
}

}  // namespace
}  // namespace tarvo
