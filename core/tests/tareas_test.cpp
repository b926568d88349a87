// The owner of the background tasks: the stop signal reaches them, the stop
// is bounded and names what overran, and nothing outlives its App.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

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

// Waits (bounded) until no task is running, so the next launch finds the
// ended ones idle.
void esperarQueTerminen(const Tareas& tareas) {
  for (int i = 0; i < 10000 && !tareas.enCurso().empty(); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(tareas.enCurso().empty());
}

// How many tasks have run on the calling thread: 1 in a fresh thread.
int tareasEnEsteHilo() {
  thread_local int n = 0;
  return ++n;
}

TEST(TareasTest, UnaTareaTrasOtraReusaSuHiloYDosALaVezCorrenJuntas) {
  Tareas tareas(nullptr, 1h);
  std::promise<int> primera;
  tareas.lanzar("primera", [&](const SenalParada&) { primera.set_value(tareasEnEsteHilo()); });
  EXPECT_EQ(primera.get_future().get(), 1);
  esperarQueTerminen(tareas);

  // Each waits for the other: queued behind one another they would never end.
  std::promise<void> a, b;
  std::promise<int> enA, enB;
  tareas.lanzar("a", [&](const SenalParada&) {
    a.set_value();
    b.get_future().wait();
    enA.set_value(tareasEnEsteHilo());
  });
  tareas.lanzar("b", [&](const SenalParada&) {
    b.set_value();
    a.get_future().wait();
    enB.set_value(tareasEnEsteHilo());
  });
  auto fa = enA.get_future(), fb = enB.get_future();
  ASSERT_EQ(fa.wait_for(10s), std::future_status::ready);
  ASSERT_EQ(fb.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(fa.get(), 2) << "la segunda tarea no tomó el hilo de la primera";
  EXPECT_EQ(fb.get(), 1);
}

TEST(TareasTest, UnaRafagaDejaPocosHilosEnEsperaYUnErrorNoAcabaConElHilo) {
  Tareas tareas(nullptr, 1h);
  constexpr int kRafaga = 6;
  auto rafaga = [&](bool falla) {
    std::vector<std::future<int>> vistos;
    std::promise<void> soltar;
    auto suelta = soltar.get_future().share();
    for (int i = 0; i < kRafaga; ++i) {
      auto p = std::make_shared<std::promise<int>>();
      vistos.push_back(p->get_future());
      tareas.lanzar("ráfaga", [p, suelta, falla](const SenalParada&) {
        p->set_value(tareasEnEsteHilo());
        suelta.wait();
        if (falla) throw std::runtime_error("sin papel");
      });
    }
    soltar.set_value();
    std::vector<int> r;
    for (auto& f : vistos) r.push_back(f.get());
    esperarQueTerminen(tareas);
    return r;
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(rafaga(true), std::vector<int>(kRafaga, 1));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[Tareas] ráfaga terminó con un error: sin papel"),
            std::string::npos);
  // Four stayed idle (the failure did not end them); the other two are new threads.
  const auto segunda = rafaga(false);
  EXPECT_EQ(std::count(segunda.begin(), segunda.end(), 2), 4);
  EXPECT_EQ(std::count(segunda.begin(), segunda.end(), 1), 2);
}

TEST(TareasTest, DetenerYElDestructorDespiertanALosHilosEnEspera) {
  auto tareas = std::make_unique<Tareas>(nullptr, 1h);
  for (int i = 0; i < 3; ++i) tareas->lanzar("breve", [](const SenalParada&) {});
  esperarQueTerminen(*tareas);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(tareas->detener(10s));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("[Tareas]"), std::string::npos);
  EXPECT_FALSE(tareas->lanzar("tarde", [](const SenalParada&) {}));
  auto destruido = std::async(std::launch::async, [&] { tareas.reset(); });
  EXPECT_EQ(destruido.wait_for(10s), std::future_status::ready);

  // Without a detener first, the destructor alone ends the idle ones too.
  auto otras = std::make_unique<Tareas>(nullptr, 1h);
  otras->lanzar("breve", [](const SenalParada&) {});
  esperarQueTerminen(*otras);
  auto destruidas = std::async(std::launch::async, [&] { otras.reset(); });
  EXPECT_EQ(destruidas.wait_for(10s), std::future_status::ready);
}

TEST(TareasTest, QuienDetieneDesdeUnHiloReusadoNoSeEsperaASiMismo) {
  Tareas tareas(nullptr, 1h);
  tareas.lanzar("otra", [](const SenalParada& s) { s.esperar(1h); });
  tareas.lanzar("primera", [](const SenalParada&) { tareasEnEsteHilo(); });
  for (int i = 0; i < 10000 && tareas.enCurso().size() > 1; ++i) std::this_thread::sleep_for(1ms);
  ASSERT_EQ(tareas.enCurso(), std::vector<std::string>{"otra"});
  std::promise<std::pair<int, bool>> resultado;
  tareas.lanzar("cierre", [&](const SenalParada&) {
    const int vez = tareasEnEsteHilo();
    resultado.set_value({vez, tareas.detener(10s)});
  });
  auto r = resultado.get_future();
  ASSERT_EQ(r.wait_for(10s), std::future_status::ready);
  const auto [vez, todas] = r.get();
  EXPECT_EQ(vez, 2) << "el cierre no corrió en el hilo de la primera";
  EXPECT_TRUE(todas);
}

// A task that launches while its owner closes: the launch either starts a
// thread the owner waits for or says no; none is left for the end to find
// running (which ends the program).
TEST(TareasTest, UnLanzamientoQueCruzaElCierreNoDejaUnHiloSinEsperar) {
  testing::internal::CaptureStderr();
  for (int vuelta = 0; vuelta < 300; ++vuelta) {
    // No idle wait: each launch finds an ended thread to join, with the lock let go.
    auto tareas = std::make_unique<Tareas>(nullptr, 0ms);
    Tareas* propias = tareas.get();
    std::promise<void> empezo;
    tareas->lanzar("lanzadora", [&empezo, propias](const SenalParada&) {
      empezo.set_value();
      while (propias->lanzar("breve", [](const SenalParada&) {})) {
      }
    });
    empezo.get_future().wait();
    tareas.reset();
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("breve no se inicia"), std::string::npos);
}

}  // namespace
}  // namespace tarvo
