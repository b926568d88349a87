// The bridge's workers: every idle one takes a call at once, the rest
// queue, and stopping runs what was already handed over.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/puente/trabajadores.h"

namespace tarvo::puente {
namespace {

using namespace std::chrono_literals;

// Calls that hold their worker until let go, and a count of the running and
// finished ones that a test waits on.
struct Llamadas {
  std::mutex m;
  std::condition_variable cv;
  int corriendo = 0, terminadas = 0;
  bool sueltas = false;

  std::function<void()> una() {
    return [this] {
      std::unique_lock lk(m);
      ++corriendo;
      cv.notify_all();
      cv.wait(lk, [&] { return sueltas; });
      --corriendo;
      ++terminadas;
      cv.notify_all();
    };
  }
  void soltar() {
    std::lock_guard lk(m);
    sueltas = true;
    cv.notify_all();
  }
  template <class Cond>
  bool esperar(Cond c) {
    std::unique_lock lk(m);
    return cv.wait_for(lk, 10s, [&] { return c(corriendo, terminadas); });
  }
};

TEST(TrabajadoresTest, CadaOciosoTomaUnaLlamadaYLasDemasEsperanTurno) {
  Trabajadores t(3);
  Llamadas l;
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(t.encargar(l.una()));
  // Three run side by side; the other two wait for a free worker.
  ASSERT_TRUE(l.esperar([](int c, int) { return c == 3; }));
  {
    std::lock_guard lk(l.m);
    EXPECT_EQ(l.terminadas, 0);
  }
  l.soltar();
  ASSERT_TRUE(l.esperar([](int c, int f) { return c == 0 && f == 5; }));

  // Workers that went idle again take new calls.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.encargar(l.una()));
  EXPECT_TRUE(l.esperar([](int, int f) { return f == 8; }));
}

TEST(TrabajadoresTest, DetenerCorreLoEncargadoYRechazaLoNuevo) {
  Trabajadores t(2);
  Llamadas l;
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(t.encargar(l.una()));
  ASSERT_TRUE(l.esperar([](int c, int) { return c == 2; }));
  std::thread parada([&] { t.detener(); });
  l.soltar();
  parada.join();
  std::lock_guard lk(l.m);
  EXPECT_EQ(l.terminadas, 6);
  EXPECT_FALSE(t.encargar([] {}));
}

TEST(TrabajadoresTest, DetenerSinLlamadasDespiertaATodos) {
  Trabajadores t(8);
  t.detener();
  EXPECT_FALSE(t.encargar([] {}));
}

}  // namespace
}  // namespace tarvo::puente
