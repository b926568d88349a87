// The inward worker: one instance, a pull at once, a pull per pause while
// awake, every outcome in the log, and an end at the stop signal.
#include <gtest/gtest.h>

#include <thread>

#include "core/reposo/modo_reposo.h"
#include "sync/bajada/conductor.h"
#include "sync/tests/conductor_entorno.h"

namespace tarvo::sync {
namespace {

using namespace std::chrono_literals;

class TrabajadorEntradaTest : public pruebas::EntornoConductor {
 protected:
  // The data is in place before a test starts the worker, whose first pull does not wait for a
  // pause.
  void SetUp() override {
    EntornoConductor::SetUp();
    sembrar();
    conEmpresa("e1");
  }
  void TearDown() override {
    // The signal comes before the join, or an hour's pause would block it. Some tests have joined
    // already, hence the check; a thread still joinable when destroyed would end the process. The
    // base is torn down last because the worker uses app.
    app.signalStop();
    if (hilo.joinable()) hilo.join();
    EntornoConductor::TearDown();
  }

  void arrancar(std::chrono::steady_clock::duration pausa) {
    // The pause is captured by value because arrancar returns while the thread still runs.
    hilo = std::thread([this, pausa] { bajada::StartInwardSyncWorker(app, pausa); });
  }
  // Pulls that reached their end so far.
  std::size_t hechas() { return resumenes().size(); }
  bool corriendo() { return bajada::estadoEntrada(app).trabajador.load() == 1; }

  std::thread hilo;
};

TEST_F(TrabajadorEntradaTest, UnSegundoArranqueLoAnotaYVuelveEnseguida) {
  arrancar(1h);
  // Waiting for the first pull makes sure the other thread holds the worker's place; otherwise the
  // call below could become the real worker and block.
  ASSERT_TRUE(esperarHasta([&] { return hechas() == 1; }));
  testing::internal::CaptureStderr();
  bajada::StartInwardSyncWorker(app, 1h);  // returns: otherwise the test hangs here
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[InwardSync] Worker ya está en ejecución. Omitiendo arranque duplicado."), std::string::npos);
  EXPECT_EQ(log.find("Deteniendo worker"), std::string::npos);
  EXPECT_TRUE(corriendo()) << "el primero sigue";
  EXPECT_EQ(hechas(), 1u);
}

TEST_F(TrabajadorEntradaTest, LaParadaDuranteLaPausaLoTerminaSinOtraBajada) {
  testing::internal::CaptureStderr();
  arrancar(1h);
  ASSERT_TRUE(esperarHasta([&] { return hechas() == 1; }));
  app.signalStop();
  // Joining first means the stop line is written before the capture is read, and proves that the
  // signal cuts the hour short.
  hilo.join();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(hechas(), 1u);
  EXPECT_FALSE(corriendo());
  EXPECT_NE(log.find("[InwardSync] Deteniendo worker por cierre de aplicación."), std::string::npos);

  // The flag came back down: a new start is a real one (its first pull runs,
  // then the fired signal ends it at once).
  testing::internal::CaptureStderr();
  bajada::StartInwardSyncWorker(app, 1h);
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("Omitiendo arranque duplicado"), std::string::npos);
  EXPECT_NE(log.find("[InwardSync] Sync inicial completado: "), std::string::npos);
  EXPECT_EQ(hechas(), 2u);
  EXPECT_FALSE(corriendo());
}

TEST_F(TrabajadorEntradaTest, EnReposoSoloCorreLaPrimeraHastaQueDespierta) {
  // Set before the start, so no later pull can slip in while the worker still counts as awake.
  SetModoReposo(app, true);
  arrancar(10ms);
  ASSERT_TRUE(esperarHasta([&] { return hechas() == 1; }));
  std::this_thread::sleep_for(150ms);  // many pauses, none of them pulls
  EXPECT_EQ(hechas(), 1u);
  SetModoReposo(app, false);
  EXPECT_TRUE(esperarHasta([&] { return hechas() >= 2; }));
}

// One case: whether opening the local transaction fails, and the log text expected from the first
// pull and from a later one.
struct Desenlace {
  bool falla;
  const char* inicial;
  const char* ciclo;
};

class DesenlaceTest : public TrabajadorEntradaTest, public testing::WithParamInterface<Desenlace> {};

TEST_P(DesenlaceTest, QuedaAnotado) {
  const Desenlace& c = GetParam();
  std::atomic<int> intentos{0};
  // Replaced before the thread starts. It counts the attempts itself, since a pull that fails here
  // may never reach the end that hechas() counts.
  bajada::costuraBajada(app).comenzar = [&, falla = c.falla](bd::Pool& p) -> Resultado<bd::Transaccion> {
    ++intentos;
    if (falla) return fallo("disco lleno", TipoError::BaseDatos);
    return p.transaccion();
  };
  testing::internal::CaptureStderr();
  arrancar(10ms);
  // The count reaches 2 when the second pull begins, not when it ends; the join below lets it
  // finish and write its line.
  const bool dos = esperarHasta([&] { return intentos >= 2; });
  app.signalStop();
  hilo.join();
  const std::string log = testing::internal::GetCapturedStderr();
  // Checked only after the join: a failed ASSERT returns at once, and the worker would go on using
  // the local counter after it is gone.
  ASSERT_TRUE(dos);
  EXPECT_NE(log.find(c.inicial), std::string::npos) << log;
  EXPECT_NE(log.find(c.ciclo), std::string::npos) << log;
  EXPECT_NE(log.find("[InwardSync] Deteniendo worker por cierre de aplicación."), std::string::npos) << log;
}

// The failing case expects the same cause after both prefixes, so the worker must survive a failed
// first pull and try again. The good case leaves the later line open after its colon, so its
// figures are not fixed.
INSTANTIATE_TEST_SUITE_P(
    BienYMal, DesenlaceTest,
    testing::Values(Desenlace{false, "[InwardSync] Sync inicial completado: 2 productos", "[InwardSync] Ciclo completado: "},
                    Desenlace{true, "[InwardSync] Error en sync inicial: Error iniciando transacción local: disco lleno",
                              "[InwardSync] Error en ciclo: Error iniciando transacción local: disco lleno"}));

}  // namespace
}  // namespace tarvo::sync
