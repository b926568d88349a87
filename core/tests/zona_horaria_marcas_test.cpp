/*
 * Fixes how stored timestamps of many shapes are read and shown in the company's zone. One parser
 * turns a text into a UTC instant plus its zone; the expected stamps, the date range check and the
 * offset text all rest on that pairing of instant and zone. Zone names matter by their exact
 * spelling: the right case follows summer time, another case gets a fixed offset, and an unknown
 * name gets -04:00. Text that can't be read never raises an error here: it is handed back trimmed,
 * or counted as inside the range.
 */
#include <gtest/gtest.h>

#include "core/zona_horaria/marcas_tiempo.h"

namespace tarvo {
namespace {

using namespace std::chrono;
using date::sys_days;

// The result has no separate error: esperado is either a stamp in zona or, for text that isn't
// one, the same text without its outer blanks.
struct CasoNormalizar {
  std::string_view texto;
  std::string_view zona;
  std::string_view esperado;
};

// An offset in the text fixes the instant and zona only decides how it is shown: 19:08:18.5+05:30
// is 13:38:18 UTC, which Caracas, four hours behind, shows as 09:38:18-04:00. The bare date
// 2019-09-08 comes out at 01:00 in Santiago because clocks skipped that midnight.
TEST(NormalizarTimestampEmpresa, FormasConYSinOffsetEnLaZonaDeLaEmpresa) {
  // The accepted shapes are narrow. Seconds may be left out after a space but not after a T; a
  // blank before the offset needs the space form and an offset without a colon; a fraction has one
  // to nine digits, so ten are refused. Loosening any of these changes which stored texts are
  // rewritten and which are returned as they came.
  const CasoNormalizar casos[] = {
      // SQLite's UTC text and the company's own stamps.
      {"2026-12-14 13:38:18", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14T09:38:18-04:00", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14T09:38:18.123-04:00", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      // Every form that carries an offset.
      {"2026-12-14T13:38:18Z", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14 09:38:18-04:00", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14 09:38:18-0400", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14 09:38:18 -0400", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14T09:38:18-0400", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14 13:38:18Z", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14 19:08:18.5+05:30", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14T14:38:18.123456789+0100", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      // Without an offset: UTC.
      {"2026-12-14T13:38:18", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14 13:38:18.999999", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      {"2026-12-14 13:38", "America/Caracas", "2026-12-14T09:38:00-04:00"},
      // The fraction is dropped, never rounded up.
      {"2026-12-14T13:38:18.999Z", "UTC", "2026-12-14T13:38:18Z"},
      // A bare date is midnight in the company zone.
      {"2026-12-14", "America/Caracas", "2026-12-14T00:00:00-04:00"},
      {"2026-07-01", "Europe/Madrid", "2026-07-01T00:00:00+02:00"},
      {"2019-09-08", "America/Santiago", "2019-09-08T01:00:00-03:00"},
      // Madrid follows its summer time; the fixed table does not.
      {"2026-01-15T12:00:00Z", "Europe/Madrid", "2026-01-15T13:00:00+01:00"},
      {"2026-07-15T12:00:00Z", "Europe/Madrid", "2026-07-15T14:00:00+02:00"},
      {"2026-07-15T12:00:00Z", "europe/madrid", "2026-07-15T13:00:00+01:00"},
      {"2026-12-15T02:30:00Z", "america/caracas", "2026-12-14T22:30:00-04:00"},
      {"2026-12-15T02:30:00Z", "Mars/Olympus", "2026-12-14T22:30:00-04:00"},
      {"2026-12-15T02:30:00Z", "", "2026-12-14T22:30:00-04:00"},
      // A zero offset is written Z.
      {"2026-12-14T09:38:18-04:00", "UTC", "2026-12-14T13:38:18Z"},
      {"2026-12-14 13:38:18", "utc", "2026-12-14T13:38:18Z"},
      {"0001-01-01T00:00:00Z", "UTC", "0001-01-01T00:00:00Z"},
      {"9999-12-31 23:59:59", "UTC", "9999-12-31T23:59:59Z"},
      {"  2026-12-14 13:38:18 \n", "America/Caracas", "2026-12-14T09:38:18-04:00"},
      // Not a stamp: handed back trimmed.
      {"ayer", "America/Caracas", "ayer"},
      {"  ayer  ", "America/Caracas", "ayer"},
      {"", "America/Caracas", ""},
      {" \t ", "America/Caracas", ""},
      {"2026-13-01", "America/Caracas", "2026-13-01"},
      {"2026-02-30 10:00:00", "America/Caracas", "2026-02-30 10:00:00"},
      {"2026-12-14 24:00:00", "America/Caracas", "2026-12-14 24:00:00"},
      {"2026-12-14 13:60:00", "America/Caracas", "2026-12-14 13:60:00"},
      {"2026-12-14 13:38:60", "America/Caracas", "2026-12-14 13:38:60"},
      {"2026-12-14T13:38", "America/Caracas", "2026-12-14T13:38"},
      {"2026-12-14T09:38:18 -0400", "America/Caracas", "2026-12-14T09:38:18 -0400"},
      {"2026-12-14 09:38:18 -04:00", "America/Caracas", "2026-12-14 09:38:18 -04:00"},
      {"2026-12-14 13:38:18.1234567890Z", "America/Caracas", "2026-12-14 13:38:18.1234567890Z"},
      {"2026-12-14 13:38:18.Z", "America/Caracas", "2026-12-14 13:38:18.Z"},
      {"2026-12-14T13:38:18z", "America/Caracas", "2026-12-14T13:38:18z"},
      {"2026-12-14t13:38:18Z", "America/Caracas", "2026-12-14t13:38:18Z"},
      {"2026-12-14T13:38:18+04", "America/Caracas", "2026-12-14T13:38:18+04"},
      {"2026-12-14T13:38:18+04:00x", "America/Caracas", "2026-12-14T13:38:18+04:00x"},
      {"2026-12-14T13:38:18+24:00", "America/Caracas", "2026-12-14T13:38:18+24:00"},
      {"2026-1-14", "America/Caracas", "2026-1-14"},
      {"14/12/2026", "America/Caracas", "14/12/2026"},
  };
  for (const auto& c : casos) {
    // The quotes make blank and padded texts visible in a failure.
    SCOPED_TRACE(std::string("'") + std::string(c.texto) + "' en " + std::string(c.zona));
    EXPECT_EQ(normalizarTimestampEmpresa(c.texto, c.zona), c.esperado);
  }
}

// The instant is kept in whole seconds with the fraction beside it, so a caller can use the
// milliseconds that the normalized stamp drops.
TEST(ParseTimestampUTCOrEmpresa, DaElInstanteConSuFraccionYLaZona) {
  auto t = parseTimestampUTCOrEmpresa("2026-12-14T09:38:18.123-04:00", "America/Caracas");
  ASSERT_TRUE(t.has_value());
  // 09:38:18 at -04:00 is 13:38:18 UTC; the .123 is not part of this value.
  EXPECT_EQ(t->utc, date::sys_seconds{sys_days{date::year{2026} / 12 / 14} + hours(13) + minutes(38) + seconds(18)});
  EXPECT_EQ(t->fraccion, milliseconds(123));
  EXPECT_EQ(t->zona.nombre(), "America/Caracas");
  EXPECT_EQ(t->offset(), hours(-4));

  auto fecha = parseTimestampUTCOrEmpresa("2026-12-14", "Europe/Madrid");
  ASSERT_TRUE(fecha.has_value());
  // Midnight of the 14th in Madrid, one hour ahead in winter, is 23:00 UTC of the 13th.
  EXPECT_EQ(fecha->utc, date::sys_seconds{sys_days{date::year{2026} / 12 / 13} + hours(23)});

  // A date followed by half a time is refused whole; it does not fall back to midnight of that
  // date.
  for (auto malo : {"", "   ", "ayer", "2026-12-14T", "2026-12-14 13"}) {
    EXPECT_FALSE(parseTimestampUTCOrEmpresa(malo, "America/Caracas").has_value()) << "'" << malo << "'";
  }
}

// desde and hasta are plain dates, not instants; the stamp is brought to its date in zona before
// it meets them.
struct CasoRango {
  std::string_view texto;
  std::string_view desde;
  std::string_view hasta;
  std::string_view zona;
  bool dentro;
};

// Both end days count in full: in Caracas 23:59:59 of the 20th is inside and one second later is
// outside. One empty bound switches the whole check off, not just its own side: a stamp of the
// 14th passes with hasta 2026-12-01 because desde is empty.
TEST(TimestampEnRangoEmpresa, ComparaLaFechaDeLaEmpresaConLimitesIncluidos) {
  const CasoRango casos[] = {
      // 22:30 of the 14th in Caracas.
      {"2026-12-15T02:30:00Z", "2026-12-14", "2026-12-14", "America/Caracas", true},
      {"2026-12-15T02:30:00Z", "2026-12-15", "2026-12-15", "America/Caracas", false},
      {"2026-12-15T02:30:00Z", "2026-12-15", "2026-12-15", "UTC", true},
      {"2026-12-14T00:00:00-04:00", "2026-12-14", "2026-12-20", "America/Caracas", true},
      {"2026-12-20T23:59:59-04:00", "2026-12-14", "2026-12-20", "America/Caracas", true},
      {"2026-12-21T00:00:00-04:00", "2026-12-14", "2026-12-20", "America/Caracas", false},
      {"2026-12-13T23:59:59-04:00", "2026-12-14", "2026-12-20", "America/Caracas", false},
      {"2026-12-14", "2026-12-14", "2026-12-14", "Europe/Madrid", true},
      {"2026-12-14 13:38", "2026-12-14", "2026-12-14", "America/Caracas", true},
      // 00:30 of the 15th with summer time, 23:30 of the 14th in the fixed table.
      {"2026-07-14T22:30:00Z", "2026-07-15", "2026-07-15", "Europe/Madrid", true},
      {"2026-07-14T22:30:00Z", "2026-07-15", "2026-07-15", "EUROPE/MADRID", false},
      // No bound, or nothing to place: counted inside.
      {"2026-12-15T02:30:00Z", "", "2026-12-01", "America/Caracas", true},
      {"2026-12-15T02:30:00Z", "2027-01-01", "", "America/Caracas", true},
      {"ayer", "2026-12-14", "2026-12-14", "America/Caracas", true},
      {"", "2026-12-14", "2026-12-14", "America/Caracas", true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.texto) + " en [" + std::string(c.desde) + ", " + std::string(c.hasta) + "] " +
                 std::string(c.zona));
    EXPECT_EQ(timestampEnRangoEmpresa(c.texto, c.desde, c.hasta, c.zona), c.dentro);
  }
}

// Here a zero offset is written +00:00, unlike the Z that ends a full stamp. The sign belongs to
// the offset as a whole: St. John's, 210 minutes behind, must give -03:30, with the minutes free
// of a sign of their own.
TEST(FormatOffsetRFC3339, SignoHorasYMinutosSinZ) {
  // One date on each side of the northern summer change, so the same Madrid zone must answer
  // +01:00 and then +02:00.
  const date::sys_seconds enero{sys_days{date::year{2026} / 1 / 15}};
  const date::sys_seconds julio{sys_days{date::year{2026} / 7 / 15}};
  const struct {
    std::string_view zona;
    date::sys_seconds cuando;
    std::string_view esperado;
  } casos[] = {
      {"America/Caracas", enero, "-04:00"},
      {"Europe/Madrid", enero, "+01:00"},
      {"Europe/Madrid", julio, "+02:00"},
      {"UTC", julio, "+00:00"},
      {"utc", julio, "+00:00"},
      {"Asia/Kolkata", julio, "+05:30"},
      {"America/St_Johns", enero, "-03:30"},
      {"Mars/Olympus", julio, "-04:00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.zona));
    // The name is resolved first, so Mars/Olympus prints the offset of the fallback zone.
    EXPECT_EQ(formatOffsetRFC3339(loadEmpresaLocation(c.zona), c.cuando), c.esperado);
  }
}

}  // namespace
}  // namespace tarvo
