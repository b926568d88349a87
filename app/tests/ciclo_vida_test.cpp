// The window shell's hooks: before closing, and a shutdown that takes the
// closing backup within its bound and then stops every task.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "app/ciclo_vida.h"
#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/tests/respaldo_entorno.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(CicloVidaTest, BeforeCloseDisparaLaParadaYDejaCerrar) {
  App app(std::make_shared<SenalParada>(), nullptr);
  EXPECT_FALSE(beforeClose(app));
  EXPECT_TRUE(app.stopCh()->disparada());
}

TEST(CicloVidaTest, SinBaseDeDatosNoHayRespaldoPeroSeLimpiaElCajero) {
  App app(std::make_shared<SenalParada>(), nullptr);
  app.fijarCurrentUserID("cajero-7");
  std::atomic<bool> respaldo{false};
  OpcionesApagado o;
  o.respaldoAlCerrar = [&](App&) { respaldo = true; };
  shutdown(app, o);
  EXPECT_FALSE(respaldo);
  EXPECT_EQ(app.CurrentUserID(), "");
  EXPECT_TRUE(app.stopCh()->disparada());
}

TEST(CicloVidaTest, ElApagadoNoEsperaMasDeTresSegundosAlRespaldoLento) {
  EXPECT_EQ(OpcionesApagado{}.limite, std::chrono::steady_clock::duration(3s));
  App app(std::make_shared<SenalParada>(), nullptr);
  auto db = bd::InitDB(":memory:");
  ASSERT_TRUE(db.has_value());
  app.fijarDb(*db);
  // The backup ends only when the test lets it: shutdown can return first
  // only by giving up on it at its bound.
  std::promise<void> soltar, terminado;
  auto suelto = soltar.get_future().share();
  auto finRespaldo = terminado.get_future();
  std::atomic<bool> respaldoTerminado{false};
  OpcionesApagado o;
  o.limite = 50ms;
  o.respaldoAlCerrar = [&, suelto](App&) {
    suelto.wait();
    respaldoTerminado = true;
    terminado.set_value();
  };
  testing::internal::CaptureStderr();
  shutdown(app, o);
  const bool terminadoAlVolver = respaldoTerminado;
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(terminadoAlVolver);
  EXPECT_NE(log.find("[Shutdown] Respaldo al cerrar excedió el tiempo límite; forzando cierre ordenado."),
            std::string::npos);
  // The backup outlives the wait; the App must outlive the backup here.
  soltar.set_value();
  finRespaldo.wait();
}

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

TEST(CicloVidaTest, ElApagadoTomaElRespaldoAlCerrarAntesDeCerrarLaBase) {
  pruebas::CajaConRespaldos caja({.HabilitarAuto = true, .AlCerrar = true});
  ASSERT_TRUE(pruebas::insertarVentas(caja.db(), 0, 33));
  auto db = caja.app.db();
  shutdown(caja.app);
  EXPECT_TRUE(db->cerrada());
  auto hechos = pruebas::nombresEn(caja.carpetaRespaldos);
  ASSERT_EQ(hechos.size(), 1u);
  ASSERT_TRUE(pruebas::esNombreDeRespaldo(hechos[0])) << hechos[0];
  EXPECT_EQ(pruebas::contarVentasEn(fs::path(caja.carpetaRespaldos) / hechos[0]), 33);
}


}  // namespace
}  // namespace tarvo
