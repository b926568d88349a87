// The real executable against the cloud stand-in with the demo seed: the
// page's sync operations through the bridge.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <thread>

#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/proceso.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/semilla.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

TEST(PuenteSyncTest, ElTrabajadorArrancaUnaVezYLaBajadaDaSuResumen) {
  nube_local::NubeLocal nube;
  ASSERT_TRUE(nube.iniciar().has_value());
  ASSERT_TRUE(nube_local::cargarArchivoSemilla(nube, TARVO_SEMILLA_DEMO).has_value());

  pruebas::CarpetaTemporal conf, salida;
  pruebas::Proceso p({TARVO_EJECUTABLE},
                     {{"XDG_CONFIG_HOME", conf.ruta().string()},
                      {"TARVO_SIN_VENTANA", "1"},
                      {"TARVO_SALTAR_MENSAJE", "1"},
                      {"TARVO_PUERTO", "0"},
                      {"TARVO_PUERTO_BLOQUEO", "0"},
                      {"SUPABASE_URL", nube.url()},
                      {"SUPABASE_KEY", nube.clave()}},
                     salida.ruta().string());
  ASSERT_TRUE(p.inicio());
  ASSERT_TRUE(p.esperarSalida("#secreto=", 20s)) << p.stderrTexto();
  std::smatch m;
  const std::string linea = p.stdoutTexto();
  ASSERT_TRUE(std::regex_search(linea, m, std::regex(R"(127\.0\.0\.1:(\d+)/#secreto=([0-9a-f]+))"))) << linea;
  httplib::Client cli("127.0.0.1", std::stoi(m[1]));
  cli.set_read_timeout(20, 0);
  const httplib::Headers h{{"X-Tarvo-Secreto", m[2]}};
  auto llamar = [&](const std::string& op, const Json& args = Json::array()) {
    return cli.Post(("/api/" + op).c_str(), h, args.dump(), "application/json");
  };
  auto enRegistro = [&](const std::string& texto) {
    for (int i = 0; i < 400; ++i, std::this_thread::sleep_for(25ms))
      if (p.stderrTexto().find(texto) != std::string::npos) return true;
    return false;
  };
  // Start-up opens the database after the bridge.
  for (int i = 0; i < 200; ++i, std::this_thread::sleep_for(50ms))
    if (auto r = llamar("GetConfig"); r && r->status == 200) break;

  // Without a session no start-up worker runs: this call starts the first.
  auto r = llamar("StartInwardSyncWorker");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_TRUE(enRegistro("[InwardSync] Sync inicial completado: No hay Credenciales configuradas")) << p.stderrTexto();
  r = llamar("StartInwardSyncWorker");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_TRUE(enRegistro("[InwardSync] Worker ya está en ejecución. Omitiendo arranque duplicado."));

  auto sesion = nube.emitirSesion("a7d4c2e1-9b3f-4e5a-8c6d-1e2f3a4b5c01");
  r = llamar("SetupPaso2", Json::array({sesion.access_token, sesion.refresh_token,
                                        "6b2e9d14-3a5f-4c7b-8e1d-2f4a6c8e0b01", 0}));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;

  r = llamar("SincronizarDesdeNube");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const std::string resumen = Json::parse(r->body).get<std::string>();
  EXPECT_TRUE(std::regex_match(resumen, std::regex(R"(\d+ productos, 4 categorias, \d+ clientes, 5 metodos, 4 usuarios, )"
                                                   R"(0 anuladas, 0 modificadas sincronizados \(incremental\))")))
      << resumen;
  EXPECT_EQ(p.stderrTexto().find(sesion.access_token), std::string::npos);
  EXPECT_EQ(p.stderrTexto().find(sesion.refresh_token), std::string::npos);
}

}  // namespace
}  // namespace tarvo
