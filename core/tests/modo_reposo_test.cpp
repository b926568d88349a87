// Rest mode: the flag, its log lines and the one intake started on waking.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

#include "core/app/app.h"
#include "core/reposo/modo_reposo.h"

namespace tarvo {
namespace {

constexpr const char* kEntrando =
    "[PowerSaver] Entrando en Modo Reposo Inteligente (Catálogo en pausa; recepción de comandas de cocina sigue 100% activa)";
constexpr const char* kDespertando = "[PowerSaver] Despertando de Modo Reposo Inteligente";

int ocurrencias(const std::string& texto, const std::string& linea) {
  int n = 0;
  for (auto p = texto.find(linea); p != std::string::npos; p = texto.find(linea, p + 1)) ++n;
  return n;
}

class ReposoTest : public ::testing::Test {
 protected:
  void SetUp() override { SetModoReposo(app, false); }

  // The hook counts its runs and tells the test when the first one happened.
  void contarDespertares() {
    fijarAlDespertarReposo(app, [this] {
      if (despertares.fetch_add(1) == 0) primero.set_value();
    });
  }

  std::atomic<int> despertares{0};
  std::promise<void> primero;
  App app{nullptr, nullptr};
};

TEST_F(ReposoTest, EntrarYSalirCambiaLaBanderaYRegistraCadaCambio) {
  ::testing::internal::CaptureStderr();
  SetModoReposo(app, true);
  const bool enReposo = modoReposo(app);
  SetModoReposo(app, false);
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(enReposo);
  EXPECT_FALSE(modoReposo(app));
  EXPECT_EQ(ocurrencias(log, kEntrando), 1);
  EXPECT_EQ(ocurrencias(log, kDespertando), 1);
}

TEST_F(ReposoTest, DespertarEstandoDespiertoNoArrancaLaRecepcion) {
  contarDespertares();
  ::testing::internal::CaptureStderr();
  SetModoReposo(app, false);
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(ocurrencias(log, kDespertando), 1);
  // Waking from rest below starts exactly one intake, and it is the first.
  SetModoReposo(app, true);
  SetModoReposo(app, false);
  ASSERT_EQ(primero.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(despertares.load(), 1);
}

TEST_F(ReposoTest, DosEntradasSeguidasYUnDespertarArrancanUnaSolaRecepcion) {
  contarDespertares();
  ::testing::internal::CaptureStderr();
  SetModoReposo(app, true);
  SetModoReposo(app, true);
  const bool enReposo = modoReposo(app);
  SetModoReposo(app, false);
  SetModoReposo(app, false);
  const std::string log = ::testing::internal::GetCapturedStderr();

  EXPECT_TRUE(enReposo);
  EXPECT_EQ(ocurrencias(log, kEntrando), 2);
  EXPECT_EQ(ocurrencias(log, kDespertando), 2);
  ASSERT_EQ(primero.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The second wake found the flag clear: it started nothing.
  fijarAlDespertarReposo(app, nullptr);
  EXPECT_EQ(despertares.load(), 1);
}

}  // namespace
}  // namespace tarvo
