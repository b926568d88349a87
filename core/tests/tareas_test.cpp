// The owner of the background tasks: the stop signal reaches them, the stop
// is bounded and names what overran, and nothing outlives its App.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include "core/app/app.h"
#include "core/app/tareas.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;

TEST(TareasTest, DetenerDespiertaALasQueEsperanLaSenal) {
  Tareas tareas;
  std::atomic<int> terminadas{0};
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(tareas.lanzar("espera " + std::to_string(i), [&](const SenalParada& s) {
      if (s.esperar(1h)) ++terminadas;
    }));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(tareas.detener(10s));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("[Tareas]"), std::string::npos);
  EXPECT_EQ(terminadas, 3);
  EXPECT_TRUE(tareas.enCurso().empty());
}

TEST(TareasTest, LaQueExcedeElLimiteSeNombraYSeEsperaAlDestruir) {
  std::promise<void> soltar;
  std::atomic<bool> termino{false};
  {
    Tareas tareas;
    auto suelta = soltar.get_future().share();
    tareas.lanzar("rápida", [](const SenalParada& s) { s.esperar(1h); });
    tareas.lanzar("sorda", [&, suelta](const SenalParada&) {
      suelta.wait();
      termino = true;
    });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tareas.detener(50ms));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[Tareas] sorda sigue en ejecución al cerrar"), std::string::npos) << log;
    EXPECT_EQ(log.find("rápida"), std::string::npos) << log;
    EXPECT_EQ(tareas.enCurso(), std::vector<std::string>{"sorda"});
    soltar.set_value();
  }
  EXPECT_TRUE(termino);
}

TEST(TareasTest, TrasDetenerNoSeIniciaNadaYUnErrorNoTumbaElPrograma) {
  Tareas tareas;
  testing::internal::CaptureStderr();
  tareas.lanzar("falla", [](const SenalParada&) { throw std::runtime_error("disco lleno"); });
  tareas.detener(10s);
  std::atomic<bool> corrio{false};
  EXPECT_FALSE(tareas.lanzar("tarde", [&](const SenalParada&) { corrio = true; }));
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[Tareas] falla terminó con un error: disco lleno"), std::string::npos) << log;
  EXPECT_NE(log.find("tarde no se inicia"), std::string::npos) << log;
  EXPECT_FALSE(corrio);
}

TEST(TareasTest, UnaTareaQueDetieneATodasNoSeEsperaASiMisma) {
  Tareas tareas;
  std::promise<bool> resultado;
  tareas.lanzar("otra", [](const SenalParada& s) { s.esperar(1h); });
  tareas.lanzar("cierre", [&](const SenalParada&) { resultado.set_value(tareas.detener(10s)); });
  auto r = resultado.get_future();
  ASSERT_EQ(r.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(r.get());
}

TEST(TareasTest, SinSenalPropiaLaAppDetieneSusTareasAlDestruirse) {
  // The cloud workers' placeholders loop on sleepOrStop: a test's App must
  // still end them.
  std::atomic<bool> salio{false};
  {
    App app(nullptr, nullptr);
    app.tareas().lanzar("bucle", [&](const SenalParada&) {
      while (!app.sleepOrStop(1h)) {
      }
      salio = true;
    });
  }
  EXPECT_TRUE(salio);
}

TEST(TareasTest, LaSenalDeLaAppEsLaDeSusTareas) {
  App app(std::make_shared<SenalParada>(), nullptr);
  std::promise<void> desperto;
  app.tareas().lanzar("espera", [&](const SenalParada& s) {
    if (s.esperar(1h)) desperto.set_value();
  });
  app.signalStop();
  EXPECT_EQ(desperto.get_future().wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace tarvo
