/*
 * Pins down which zone the company clock uses and how the current time is printed in it. A fixed
 * instant is turned into stamps and dates for several zones; then the zone name is followed from
 * the settings row to the offset that ends a stamp. With no database, row or table, the name falls
 * back to America/Caracas.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/app/app.h"
#include "core/base_datos/base_datos.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "tests_comun/carpeta_temporal.h"

namespace tarvo {
namespace {

using namespace std::chrono;
using date::sys_days;

TEST(AhoraEmpresa, InstanteFijoComoMarcaDeLaZona) {
  // The 750 ms must leave no trace: the stamps below end in whole seconds, cut and not rounded to
  // :19.
  const auto ahora = system_clock::time_point{sys_days{date::year{2026} / 12 / 14} + hours(13) + minutes(38) +
                                              seconds(18) + milliseconds(750)};
  EXPECT_EQ(marcaRFC3339(enZonaEmpresa(ahora, "America/Caracas")), "2026-12-14T09:38:18-04:00");
  EXPECT_EQ(marcaRFC3339(enZonaEmpresa(ahora, "UTC")), "2026-12-14T13:38:18Z");
  EXPECT_EQ(marcaRFC3339(enZonaEmpresa(ahora, "Europe/Madrid")), "2026-12-14T14:38:18+01:00");
  // Eleven hours on it is 00:38 of the 15th in UTC but 20:38 of the 14th in Caracas.
  EXPECT_EQ(fechaEmpresa(enZonaEmpresa(ahora + hours(11), "America/Caracas")), "2026-12-14");
  EXPECT_EQ(fechaEmpresa(enZonaEmpresa(ahora + hours(11), "UTC")), "2026-12-15");
}

TEST(AhoraEmpresa, SinBaseDeDatosUsaCaracas) {
  App app(nullptr, nullptr);
  EXPECT_EQ(zonaHorariaConfig(app), "America/Caracas");
  EXPECT_EQ(ahoraEmpresa(app).zona.nombre(), "America/Caracas");
  const auto marca = ahoraEmpresaRFC3339(app);
  // This reads the real clock, so only the shape and the offset can be fixed.
  EXPECT_TRUE(std::regex_match(marca, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}-04:00)"))) << marca;
}

TEST(AhoraEmpresa, LeeLaZonaDeLaConfiguracionEnCadaLlamada) {
  pruebas::CarpetaTemporal dir;
  auto db = bd::InitDB(dir / "tarvo_pos.db");
  ASSERT_TRUE(db.has_value()) << db.error().mensaje;
  App app(nullptr, nullptr);
  app.fijarDb(*db);
  EXPECT_EQ(zonaHorariaConfig(app), "America/Caracas");

  const struct {
    bd::Valor valor;
    std::string_view esperado;
  } casos[] = {
      {"  Europe/Madrid ", "Europe/Madrid"},
      {"", "America/Caracas"},
      {" \t ", "America/Caracas"},
      {nullptr, "America/Caracas"},
      {"Mars/Olympus", "Mars/Olympus"},
      {"UTC", "UTC"},
  };
  // The name is trimmed but not checked against known zones: Mars/Olympus comes back as stored.
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.esperado));
    ASSERT_TRUE((*db)->ejecutar("UPDATE Configuracion_Local SET zona_horaria = ? WHERE id = 1", {c.valor}));
    EXPECT_EQ(zonaHorariaConfig(app), c.esperado);
  }
  // The loop's last case left UTC in the row, and a zero offset prints as Z.
  EXPECT_TRUE(ahoraEmpresaRFC3339(app).ends_with("Z"));
  ASSERT_TRUE((*db)->ejecutar("UPDATE Configuracion_Local SET zona_horaria = 'Asia/Kolkata' WHERE id = 1"));
  EXPECT_TRUE(ahoraEmpresaRFC3339(app).ends_with("+05:30"));

  // The row goes before the table, so that each loss is seen by itself.
  ASSERT_TRUE((*db)->ejecutar("DELETE FROM Configuracion_Local"));
  EXPECT_EQ(zonaHorariaConfig(app), "America/Caracas");
  ASSERT_TRUE((*db)->ejecutar("DROP TABLE Configuracion_Local"));
  EXPECT_EQ(zonaHorariaConfig(app), "America/Caracas");
}

TEST(AhoraEmpresa, NombreLeidoRecortadoConPredeterminado) {
  EXPECT_EQ(nombreZonaOPredeterminada("  Europe/Madrid "), "Europe/Madrid");
  EXPECT_EQ(nombreZonaOPredeterminada(" \t"), "America/Caracas");
  EXPECT_EQ(nombreZonaOPredeterminada(""), "America/Caracas");
}

}  // namespace
}  // namespace tarvo
