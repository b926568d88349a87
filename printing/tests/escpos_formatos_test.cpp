// Amounts and quantities as tickets print them, the same under any locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "printing/escpos/formatos.h"
#include "tests_comun/carpeta_temporal.h"
#include "tests_comun/proceso.h"

namespace tarvo {
namespace {

// Checks amounts and quantities against fixed tables, once under the C locale and once under a
// Spanish one, where printf itself writes a decimal comma. Both tests set the process-wide locale
// before running the same tables, so a formatter that leaned on the locale would fail in one of
// them.
void comprobarFormatos() {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct {
    double x;
    const char* esperado;
  } montos[] = {
      {2500.5, "2.500,50"}, {7654321.891, "7.654.321,89"}, {-4321.5, "-4.321,50"}, {0, "0,00"},
      {-0.001, "-0,00"},    {1000, "1.000,00"},            {999.5, "999,50"},    {1000000, "1.000.000,00"},
      {100000, "100.000,00"}, {12.3, "12,30"},
      // The binary value decides, not x × 100 rounded.
      {0.125, "0,12"}, {2.675, "2,67"}, {0.145, "0,14"}, {1.005, "1,00"}, {-0.004, "-0,00"},
      {999.995, "1.000,00"}, {-999999.999, "-1.000.000,00"},
      {std::nan(""), "0,00"}, {inf, "0,00"}, {-inf, "0,00"},
  };
  for (const auto& c : montos) EXPECT_EQ(formatNum(c.x), c.esperado) << c.x;

  // Quantities keep at most three decimals and lose trailing zeros: 1.99995 rounds to 2.000 and
  // prints "2". The exact tie 0.0625 goes to the even digit, "0.062". A negative that rounds to
  // zero loses its sign, unlike an amount.
  struct {
    double x;
    const char* esperado;
  } cantidades[] = {
      {2, "2"},       {1.99995, "2"}, {1.5, "1.5"}, {0.125, "0.125"}, {2.25, "2.25"}, {2.0002, "2"},
      {3.00004, "3"}, {2.5, "2.5"},   {0.1, "0.1"}, {0.0625, "0.062"}, {-1.5, "-1.5"}, {-0.00001, "0"},
      {1234.5, "1234.5"}, {std::nan(""), "0"}, {inf, "0"},
  };
  for (const auto& c : cantidades) EXPECT_EQ(formatCant(c.x), c.esperado) << c.x;
}

// A Spanish locale with a decimal comma: the system's, or one made with
// localedef into a temporary LOCPATH when the machine has none.
bool usarLocaleEspanol(const pruebas::CarpetaTemporal& dir) {
  // A successful setlocale has already switched the process, so nothing more is needed.
  for (const char* n : {"es_VE.UTF-8", "es_ES.UTF-8"})
    if (std::setlocale(LC_ALL, n)) return true;
  pruebas::Proceso p({"/usr/bin/localedef", "-i", "es_VE", "-f", "UTF-8", dir / "es_VE.UTF-8"}, {},
                     dir.ruta().string());
  if (!p.esperar(std::chrono::seconds(60))) return false;
  ::setenv("LOCPATH", dir.ruta().c_str(), 1);
  // The exit code of localedef is not consulted; whether the locale loads decides.
  return std::setlocale(LC_ALL, "es_VE.UTF-8") != nullptr;
}

TEST(Formatos, MontosYCantidadesEnLocaleC) {
  std::setlocale(LC_ALL, "C");
  comprobarFormatos();
}

TEST(Formatos, MontosYCantidadesEnLocaleEspanol) {
  pruebas::CarpetaTemporal dir;
  ASSERT_TRUE(usarLocaleEspanol(dir)) << "no hay ni se pudo generar un locale español";
  char muestra[16];
  std::snprintf(muestra, sizeof muestra, "%.2f", 3.5);
  // Proves the comma is in force; without it this run would merely repeat the C one.
  ASSERT_STREQ(muestra, "3,50") << "el locale no usa coma decimal";
  comprobarFormatos();
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace tarvo
