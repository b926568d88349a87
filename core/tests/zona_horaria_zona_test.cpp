/*
 * Fixes how a zone name becomes a zone: first the time zone database, then a fixed table that
 * ignores case, then a fallback called VET at -04:00. Blank names count as America/Caracas. Names
 * shaped like paths are turned away before the database is asked, and a local midnight that
 * doesn't exist still gets an instant.
 */
#include <gtest/gtest.h>

#include "core/zona_horaria/zona_empresa.h"

namespace tarvo {
namespace {

using namespace std::chrono;
using date::sys_days;

// Noon in mid-January and mid-July: a zone with summer time shows two offsets, a fixed one the
// same offset twice.
const date::sys_seconds kEnero{sys_days{date::year{2026} / 1 / 15} + hours(12)};
const date::sys_seconds kJulio{sys_days{date::year{2026} / 7 / 15} + hours(12)};

// fija is true for the table and for the fallback; nombreResuelto tells them apart. Offsets are in
// minutes east of UTC.
struct CasoZona {
  std::string_view nombre;
  std::string_view nombreResuelto;
  bool fija;
  int offsetEneroMin;
  int offsetJulioMin;
};

TEST(ZonaEmpresa, ResuelveBaseDeDatosTablaFijaYRespaldo) {
  const CasoZona casos[] = {
      {"America/Caracas", "America/Caracas", false, -240, -240},
      {"", "America/Caracas", false, -240, -240},
      {"   ", "America/Caracas", false, -240, -240},
      {"  Europe/Madrid\t", "Europe/Madrid", false, 60, 120},
      {"America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires", false, -180, -180},
      {"UTC", "UTC", false, 0, 0},
      // The database is case sensitive; the table is not, and has no summer time.
      {"america/caracas", "America/Caracas", true, -240, -240},
      {"EUROPE/MADRID", "Europe/Madrid", true, 60, 60},
      {"utc", "UTC", true, 0, 0},
      {"america/bogota", "America/Bogota", true, -300, -300},
      {"America/mexico_city", "America/Mexico_City", true, -360, -360},
      // Unknown to both.
      {"Mars/Olympus", "VET", true, -240, -240},
      {"Caracas", "VET", true, -240, -240},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string("zona '") + std::string(c.nombre) + "'");
    const auto z = loadEmpresaLocation(c.nombre);
    EXPECT_EQ(z.nombre(), c.nombreResuelto);
    EXPECT_EQ(z.esFija(), c.fija);
    EXPECT_EQ(duration_cast<minutes>(z.offsetEn(kEnero)).count(), c.offsetEneroMin);
    EXPECT_EQ(duration_cast<minutes>(z.offsetEn(kJulio)).count(), c.offsetJulioMin);
  }
}

TEST(ZonaEmpresa, NombresConFormaDeRutaNoLleganALaBase) {
  // Each of these names a real zone file if taken as a path.
  const std::string_view rutas[] = {
      "/usr/share/zoneinfo/Europe/Madrid",
      "../zoneinfo/Europe/Madrid",
      "Europe/../Europe/Madrid",
      "./Europe/Madrid",
      "Europe//Madrid",
      "Europe/Madrid/",
      "Europe\\Madrid",
      "Europe/Madrid\n../x",
  };
  for (auto r : rutas) {
    SCOPED_TRACE(std::string(r));
    EXPECT_FALSE(nombreZonaAceptable(r));
    const auto z = loadEmpresaLocation(r);
    EXPECT_EQ(z.nombre(), "VET");
    // Madrid would be at +02:00 in July, so -04:00 shows that its zone file was not used.
    EXPECT_EQ(z.offsetEn(kJulio), hours(-4));
  }
  // The filter must still let through digits, plus signs, hyphens, underscores and names of three
  // parts.
  for (auto n : {"Europe/Madrid", "Etc/GMT+4", "America/Port-au-Prince", "America/Argentina/Buenos_Aires"}) {
    EXPECT_TRUE(nombreZonaAceptable(n)) << n;
  }
}

TEST(ZonaEmpresa, MedianocheSaltadaPorElHorarioDeVeranoCaeEnElCambio) {
  // Chile moves its clocks from 24:00 to 01:00: local midnight does not exist.
  const auto z = loadEmpresaLocation("America/Santiago");
  ASSERT_FALSE(z.esFija());
  const date::local_seconds medianoche{date::local_days{date::year{2019} / 9 / 8}.time_since_epoch()};
  const auto utc = z.aUTC(medianoche);
  // 24:00 at -04:00 is 04:00 UTC, the moment of the change; from there the offset is -03:00 and
  // local clocks read 01:00.
  EXPECT_EQ(utc, date::sys_seconds{sys_days{date::year{2019} / 9 / 8} + hours(4)});
  EXPECT_EQ(z.offsetEn(utc), hours(-3));

  const auto fija = loadEmpresaLocation("america/santiago");
  // The fixed zone has no gap: midnight plus four hours gives the same instant by plain
  // arithmetic.
  EXPECT_EQ(fija.aUTC(medianoche), date::sys_seconds{sys_days{date::year{2019} / 9 / 8} + hours(4)});
}

}  // namespace
}  // namespace tarvo
