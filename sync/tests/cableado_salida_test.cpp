// The outbox worker as the program installs it: start-up runs the real
// worker, the bridge starts it and answers at once, and the lower
// subsystems' breaker slot follows the breaker.
#include <gtest/gtest.h>

#include <thread>

#include "core/servicios/servicios.h"
#include "platform/puente/operaciones.h"
#include "pos/servicios_pos.h"
#include "sync/operaciones.h"
#include "sync/subsistema.h"
#include "sync/tests/salida_entorno.h"
#include "tests_comun/registro_capturado.h"

namespace tarvo::sync {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

class CableadoSalidaTest : public pruebas::EntornoBajada {
 protected:
  void SetUp() override {
    EntornoBajada::SetUp();
    subsistemaSync().iniciar(app, app.tareas());
    registrarOperacionesSync(ops, app);
  }
  bool esperarTrabajador(int valor) {
    for (int i = 0; i < 400; ++i, std::this_thread::sleep_for(5ms))
      if (salida::estadoSalida(app).trabajador.load() == valor) return true;
    return false;
  }
  puente::RegistroOperaciones ops;
};

TEST_F(CableadoSalidaTest, ElArranqueCorreElTrabajadorDeVerdad) {
  sql("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json, estado, intentos) "
      "VALUES ('x', 'productos', 'UPSERT', '{}', 'fallido', 5)");
  iniciarTrabajadoresNube(app, ArranqueNube{.salida = true, .url = nube.url(), .clave = nube.clave(), .mesero = false});
  ASSERT_TRUE(esperarTrabajador(1));
  // Only the real worker revives at start.
  for (int i = 0; i < 400 && valor("SELECT estado FROM Sync_Outbox") != "pendiente"; ++i)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(valor("SELECT estado || intentos FROM Sync_Outbox"), "pendiente0");
}

TEST_F(CableadoSalidaTest, ElPuenteLoArrancaYContestaAlInstante) {
  testing::internal::CaptureStderr();
  auto r = ops.llamar("StartSyncWorker", Json::array({nube.url(), nube.clave()}));
  ASSERT_TRUE(r.has_value()) << r.error().mensaje;
  ASSERT_TRUE(esperarTrabajador(1));
  r = ops.llamar("StartSyncWorker", Json::array({nube.url(), nube.clave()}));
  ASSERT_TRUE(r.has_value());
  for (int i = 0; i < 400; ++i, std::this_thread::sleep_for(5ms)) {
    // Reading the capture ends it: wait on the flag a second start leaves alone.
    if (app.tareas().enCurso().size() <= 1) break;
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[SyncWorker] Worker ya está en ejecución, ignorando llamada duplicada."), std::string::npos)
      << log;
}

TEST_F(CableadoSalidaTest, ArgumentosHostilesNoRompenNadaNiTocanFilas) {
  sql("INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json, estado, intentos) "
      "VALUES ('x', 'productos', 'UPSERT', '{}', 'fallido', 5)");
  // A start the bridge accepts runs a task that either becomes the worker,
  // which finds no usable cloud, or meets the one already running: each says
  // so, and only then is "nothing touched" a finding.
  const char* kSinNube = "[SyncWorker] Sin dirección o clave de la nube: la cola espera.";
  const char* kDuplicada = "[SyncWorker] Worker ya está en ejecución, ignorando llamada duplicada.";
  pruebas::RegistroCapturado registro;
  std::size_t aceptadas = 0;
  const Json casos[] = {Json::array({1, 2}), Json::array({nullptr, nullptr}), Json::array(),
                        Json::array({std::string(10u << 20, 'a'), "clave"}),
                        Json::array({"http://127.0.0.1:9", std::string(10u << 20, 'k')}),
                        Json::array({std::string(10u << 20, 'a'), Json::object()}),
                        Json::array({Json::array({"x"}), true})};
  for (const auto& args : casos) {
    auto r = ops.llamar("StartSyncWorker", args);
    if (!r) {
      EXPECT_FALSE(r.error().mensaje.empty());
    } else {
      ++aceptadas;
      // A worker that started has a blank or unusable address: it waits.
      ASSERT_TRUE(registro.esperar(kSinNube, 1) &&
                  registro.esperar(kDuplicada, aceptadas - 1))
          << args.dump().substr(0, 40) << "\n"
          << registro.texto().substr(0, 2000);
    }
    EXPECT_EQ(valor("SELECT estado || intentos FROM Sync_Outbox"), "fallido5") << args.dump().substr(0, 40);
  }
}

TEST_F(CableadoSalidaTest, LaRanuraDePosNiegaMientrasElCircuitoEstaAbierto) {
  auto& permitido = pos::serviciosPos(app).allowRequest;
  EXPECT_TRUE(permitido());
  for (int i = 0; i < 3; ++i) (void)salida::cloudCircuitBreaker(app).recordTransientFailure();
  EXPECT_FALSE(permitido());
  salida::cloudCircuitBreaker(app).recordSuccess();
  EXPECT_TRUE(permitido());
}

}  // namespace
}  // namespace tarvo::sync
