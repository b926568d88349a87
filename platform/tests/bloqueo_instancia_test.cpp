#include "platform/bloqueo_instancia.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

TEST(BloqueoInstanciaTest, UnSegundoBloqueoFallaHastaQueElPrimeroSeCierra) {
  // Port 0 would always succeed; take a concrete free port first.
  std::uint16_t puerto = 0;
  std::unique_ptr<BloqueoInstancia> primero;
  for (std::uint16_t p = 41000; p < 41100 && !primero; ++p) {
    if (auto b = BloqueoInstancia::tomar("127.0.0.1", p)) {
      primero = std::move(*b);
      puerto = p;
    }
  }
  ASSERT_TRUE(primero);
  auto segundo = BloqueoInstancia::tomar("127.0.0.1", puerto);
  ASSERT_FALSE(segundo.has_value());
  EXPECT_NE(segundo.error().mensaje.find(std::to_string(puerto)), std::string::npos);
  primero->cerrar();
  primero->cerrar();  // closing twice is harmless
  EXPECT_TRUE(BloqueoInstancia::tomar("127.0.0.1", puerto).has_value());
}

TEST(BloqueoInstanciaTest, DireccionInvalida) {
  EXPECT_FALSE(BloqueoInstancia::tomar("no-es-ip", 41200).has_value());
}

}  // namespace
}  // namespace tarvo
