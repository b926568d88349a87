// The stop signal, the interruptible pause and the bounded shutdown.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "core/app/app.h"
#include "core/app/ciclo_vida.h"
#include "core/base_datos/base_datos.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using Reloj = std::chrono::steady_clock;

// Eight threads wait up to 60 seconds each and must all be released by one signal, which then
// stays fired for later callers.
TEST(SenalParadaTest, DespiertaATodosLosQueEsperanYQuedaDisparada) {
  App app(std::make_shared<SenalParada>(), nullptr);
  std::vector<std::future<bool>> esperas;
  // The async policy puts each wait on its own thread. A deferred one would not start until get()
  // and would never have been waiting when the signal came.
  for (int i = 0; i < 8; ++i) esperas.push_back(std::async(std::launch::async, [&] { return app.sleepOrStop(60s); }));
  // Gives the waits time to begin. A thread that starts later still passes, since the signal stays
  // fired; it just does not test the waking.
  std::this_thread::sleep_for(50ms);
  auto antes = Reloj::now();
  // Fired from many threads at once: only the first does anything.
  std::vector<std::thread> disparadores;
  for (int i = 0; i < 4; ++i) disparadores.emplace_back([&] { app.signalStop(); });
  for (auto& t : disparadores) t.join();
  for (auto& e : esperas) EXPECT_TRUE(e.get());
  // Five seconds leaves room for a loaded machine and is still far below the 60 that a missed
  // wake-up would take.
  EXPECT_LT(Reloj::now() - antes, 5s);
  // Already fired: returns at once, every time.
  EXPECT_TRUE(app.sleepOrStop(60s));
  EXPECT_TRUE(app.stopCh()->disparada());
}

// False means that the time ran out, true that the stop came first, so callers can loop while the
// answer is false.
TEST(SenalParadaTest, SinDispararSeAgotaElTiempo) {
  App app(std::make_shared<SenalParada>(), nullptr);
  auto antes = Reloj::now();
  EXPECT_FALSE(app.sleepOrStop(30ms));
  EXPECT_GE(Reloj::now() - antes, 30ms);
}

// An App without a signal must still pause for the full time and not return at once or crash.
TEST(SenalParadaTest, SinSenalDuermeElTiempoCompleto) {
  App app(nullptr, nullptr);
  app.signalStop();  // nothing to fire
  auto antes = Reloj::now();
  EXPECT_FALSE(app.sleepOrStop(30ms));
  EXPECT_GE(Reloj::now() - antes, 30ms);
}

TEST(CicloVidaTest, BeforeCloseDisparaLaParadaYDejaCerrar) {
  App app(std::make_shared<SenalParada>(), nullptr);
  // False lets the closing go on; true would hold it back.
  EXPECT_FALSE(beforeClose(app));
  EXPECT_TRUE(app.stopCh()->disparada());
}

// Without a database the backup step is skipped, but the rest of the shutdown still happens: the
// cashier is cleared and the stop is fired.
TEST(CicloVidaTest, SinBaseDeDatosNoHayRespaldoPeroSeLimpiaElCajero) {
  App app(std::make_shared<SenalParada>(), nullptr);
  app.fijarCurrentUserID("cajero-7");
  // Atomic because the backup may run on another thread, as the slow backup test below shows.
  std::atomic<bool> respaldo{false};
  OpcionesApagado o;
  o.respaldoAlCerrar = [&](App&) { respaldo = true; };
  shutdown(app, o);
  EXPECT_FALSE(respaldo);
  EXPECT_EQ(app.CurrentUserID(), "");
  EXPECT_TRUE(app.stopCh()->disparada());
}

TEST(CicloVidaTest, ElApagadoNoEsperaMasDeTresSegundosAlRespaldoLento) {
  App app(std::make_shared<SenalParada>(), nullptr);
  auto db = bd::InitDB(":memory:");
  ASSERT_TRUE(db.has_value());
  app.fijarDb(*db);
  // The backup sets this after shutdown has returned, through a reference to a local, so the test
  // may not end before it is fulfilled.
  std::promise<void> terminado;
  auto finRespaldo = terminado.get_future();
  OpcionesApagado o;
  o.respaldoAlCerrar = [&](App&) {
    std::this_thread::sleep_for(4500ms);
    terminado.set_value();
  };
  testing::internal::CaptureStderr();
  auto antes = Reloj::now();
  shutdown(app, o);
  auto tardo = Reloj::now() - antes;
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_GE(tardo, 2900ms);
  EXPECT_LT(tardo, 4400ms);
  EXPECT_NE(log.find("[Shutdown] Respaldo al cerrar excedió el tiempo límite; forzando cierre ordenado."),
            std::string::npos);
  // The backup outlives the wait; the App must outlive the backup here.
  finRespaldo.wait();
}

// A backup that ends in time must have run by the time shutdown returns, and the timeout line must
// not appear.
TEST(CicloVidaTest, UnRespaldoRapidoNoDejaLineaDeLog) {
  App app(std::make_shared<SenalParada>(), nullptr);
  auto db = bd::InitDB(":memory:");
  ASSERT_TRUE(db.has_value());
  app.fijarDb(*db);
  std::atomic<bool> respaldo{false};
  OpcionesApagado o;
  o.respaldoAlCerrar = [&](App&) { respaldo = true; };
  testing::internal::CaptureStderr();
  shutdown(app, o);
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("[Shutdown]"), std::string::npos);
  EXPECT_TRUE(respaldo);
}

}  // namespace
}  // namespace tarvo
