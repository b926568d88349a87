// The real executable against the cloud stand-in with the demo seed: the
// page's sync operations through the bridge.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <thread>

#include "tests_comun/proceso.h"
#include "tests_comun/terminal_sin_ventana.h"
#include "tools/nube_local/nube_local.h"
#include "tools/nube_local/semilla.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// The steps build on each other: the worker is started and refused a second start before any
// session exists, SetupPaso2 then stores one, and only after that can the download give its
// summary.
TEST(PuenteSyncTest, ElTrabajadorArrancaUnaVezYLaBajadaDaSuResumen) {
  nube_local::NubeLocal nube;
  ASSERT_TRUE(nube.iniciar().has_value());
  ASSERT_TRUE(nube_local::cargarArchivoSemilla(nube, TARVO_SEMILLA_DEMO).has_value());

  pruebas::TerminalSinVentana t({{"SUPABASE_URL", nube.url()}, {"SUPABASE_KEY", nube.clave()}});
  ASSERT_TRUE(t.listo()) << t.proceso().stderrTexto();
  pruebas::Proceso& p = t.proceso();
  auto llamar = [&](const std::string& op, const Json& args = Json::array()) { return t.llamar(op, args.dump()); };
  auto enRegistro = [&](const std::string& texto) {
    // Polls up to 400 times, 25 ms apart, so about ten seconds at most, because the log text may
    // arrive after the reply to the call that caused it.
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
  // The repeated start is not an error for the page: it also answers 200, and only the log tells
  // that it was skipped.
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
  // The body is a JSON string, so it is parsed before the pattern is applied to its text.
  const std::string resumen = Json::parse(r->body).get<std::string>();
  // regex_match needs the whole summary to fit. Product and client counts are left open; the
  // others are fixed by the seed.
  EXPECT_TRUE(std::regex_match(resumen, std::regex(R"(\d+ productos, 4 categorias, \d+ clientes, 5 metodos, 4 usuarios, )"
                                                   R"(0 anuladas, 0 modificadas sincronizados \(incremental\))")))
      << resumen;
  // Checked last, so the log of both the setup and the download is covered.
  EXPECT_EQ(p.stderrTexto().find(sesion.access_token), std::string::npos);
  EXPECT_EQ(p.stderrTexto().find(sesion.refresh_token), std::string::npos);
}

}  // namespace
}  // namespace tarvo
