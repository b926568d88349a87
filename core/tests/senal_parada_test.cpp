// The stop signal and the interruptible pause.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "core/app/app.h"

namespace tarvo {
namespace {

using namespace std::chrono_literals;
using Reloj = std::chrono::steady_clock;

TEST(SenalParadaTest, DespiertaATodosLosQueEsperanYQuedaDisparada) {
  App app(std::make_shared<SenalParada>(), nullptr);
  std::vector<std::future<bool>> esperas;
  for (int i = 0; i < 8; ++i) esperas.push_back(std::async(std::launch::async, [&] { return app.sleepOrStop(60s); }));
  std::this_thread::sleep_for(50ms);
  auto antes = Reloj::now();
  // Fired from many threads at once: only the first does anything.
  std::vector<std::thread> disparadores;
  for (int i = 0; i < 4; ++i) disparadores.emplace_back([&] { app.signalStop(); });
  for (auto& t : disparadores) t.join();
  for (auto& e : esperas) EXPECT_TRUE(e.get());
  EXPECT_LT(Reloj::now() - antes, 5s);
  // Already fired: returns at once, every time.
  EXPECT_TRUE(app.sleepOrStop(60s));
  EXPECT_TRUE(app.stopCh()->disparada());
}

TEST(SenalParadaTest, SinDispararSeAgotaElTiempo) {
  App app(std::make_shared<SenalParada>(), nullptr);
  auto antes = Reloj::now();
  EXPECT_FALSE(app.sleepOrStop(30ms));
  EXPECT_GE(Reloj::now() - antes, 30ms);
}

TEST(SenalParadaTest, SinSenalDuermeElTiempoCompleto) {
  App app(nullptr, nullptr);
  app.signalStop();  // nothing to fire
  auto antes = Reloj::now();
  EXPECT_FALSE(app.sleepOrStop(30ms));
  EXPECT_GE(Reloj::now() - antes, 30ms);
}

}  // namespace
}  // namespace tarvo
