#include <gtest/gtest.h>

#include <regex>

#include "core/app/app.h"
#include "core/zona_horaria/ahora_empresa.h"

namespace tarvo {
namespace {

using namespace std::chrono;
using date::sys_days;

TEST(AhoraEmpresa, InstanteFijoComoMarcaDeLaZona) {
  const auto ahora = system_clock::time_point{sys_days{date::year{2026} / 12 / 14} + hours(13) + minutes(38) +
                                              seconds(18) + milliseconds(750)};
  EXPECT_EQ(marcaRFC3339(enZonaEmpresa(ahora, "America/Caracas")), "2026-12-14T09:38:18-04:00");
  EXPECT_EQ(marcaRFC3339(enZonaEmpresa(ahora, "UTC")), "2026-12-14T13:38:18Z");
  EXPECT_EQ(marcaRFC3339(enZonaEmpresa(ahora, "Europe/Madrid")), "2026-12-14T14:38:18+01:00");
  EXPECT_EQ(fechaEmpresa(enZonaEmpresa(ahora + hours(11), "America/Caracas")), "2026-12-14");
  EXPECT_EQ(fechaEmpresa(enZonaEmpresa(ahora + hours(11), "UTC")), "2026-12-15");
}

TEST(AhoraEmpresa, SinBaseDeDatosUsaCaracas) {
  App app(nullptr, nullptr);
  EXPECT_EQ(zonaHorariaConfig(app), "America/Caracas");
  EXPECT_EQ(ahoraEmpresa(app).zona.nombre(), "America/Caracas");
  const auto marca = ahoraEmpresaRFC3339(app);
  EXPECT_TRUE(std::regex_match(marca, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}-04:00)"))) << marca;
}

TEST(AhoraEmpresa, NombreLeidoRecortadoConPredeterminado) {
  EXPECT_EQ(nombreZonaOPredeterminada("  Europe/Madrid "), "Europe/Madrid");
  EXPECT_EQ(nombreZonaOPredeterminada(" \t"), "America/Caracas");
  EXPECT_EQ(nombreZonaOPredeterminada(""), "America/Caracas");
}

}  // namespace
}  // namespace tarvo
