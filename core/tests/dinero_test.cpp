/*
 * Checks round2 against a table in the code and aBolivares against one read from a JSON file.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/dinero/dinero.h"

namespace tarvo {
namespace {

TEST(Round2, CentimosConMitadesLejosDelCero) {
  // 0.125 and 10.375 are exact in binary, so they are true halves and exact comparison is fair:
  // 0.125 goes to 0.13 and -0.125 to -0.13.
  const std::pair<double, double> casos[] = {{0.125, 0.13}, {-0.125, -0.13}, {10.375, 10.38}, {-10.375, -10.38},
                                             {1.234, 1.23}, {1.236, 1.24},   {0, 0},          {7, 7}};
  for (auto [x, esperado] : casos) EXPECT_EQ(round2(x), esperado) << x;
}

// The table the page's rounding is tested against too.
TEST(ABolivares, LaMismaCifraQueLaPagina) {
  // Three parent steps lead from core/tests/dinero_test.cpp to the root folder.
  const auto ruta = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "tests_comun" /
                    "datos" / "bolivares.json";
  std::ifstream archivo(ruta);
  ASSERT_TRUE(archivo) << ruta;
  const auto casos = nlohmann::json::parse(archivo);
  // An emptied table would otherwise pass without checking anything.
  ASSERT_GT(casos.size(), 10u);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dump());
    EXPECT_DOUBLE_EQ(aBolivares(c[0].get<double>(), c[1].get<double>()), c[2].get<double>());
  }
  // A NaN amount gives 0 instead of spreading.
  EXPECT_EQ(aBolivares(NAN, 40), 0);
}

}  // namespace
}  // namespace tarvo
