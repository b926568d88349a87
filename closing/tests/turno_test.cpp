// The business date of an instant, the shift window of a date and the
// branch clause of order queries.
#include <gtest/gtest.h>

#include "closing/tests/closing_entorno.h"
#include "closing/turno/clausula_sede.h"
#include "closing/turno/fecha_negocio.h"
#include "platform/texto.h"

namespace tarvo::closing {
namespace {

using namespace std::chrono_literals;
using namespace date;

// Takes a wall-clock time and turns it into UTC with the same zone it then stores, so the code
// under test can get the local hour back from the instant. The middle member keeps its default.
InstanteEmpresa en(std::string_view zona, local_seconds local) {
  const ZonaEmpresa z = loadEmpresaLocation(zona);
  return InstanteEmpresa{z.aUTC(local), {}, z};
}

// The day changes at 06:00 local time: 05:59:59 on 11 March still belongs to the 10th, and 06:00
// exactly to the 11th. Going back a day also has to cross months and years, as midnight on 1 April
// and 03:00 on 1 January show.
TEST(FechaOperativa, LasHorasAntesDeLasSeisSonDelDiaAnterior) {
  struct Caso {
    const char* zona;
    local_seconds local;
    const char* fecha;
  };
  const Caso casos[] = {
      {"America/Caracas", local_days{2026_y / March / 11} + 5h + 59min + 59s, "2026-03-10"},
      {"America/Caracas", local_days{2026_y / March / 11} + 6h, "2026-03-11"},
      {"America/Caracas", local_days{2026_y / April / 1}, "2026-03-31"},
      {"America/Caracas", local_days{2027_y / January / 1} + 3h, "2026-12-31"},
      {"America/Caracas", local_days{2026_y / March / 11} + 23h + 59min, "2026-03-11"},
      // The zone's own clock decides, not UTC's: 02:00 in Caracas is 06:00 UTC.
      {"America/Caracas", local_days{2026_y / March / 11} + 2h, "2026-03-10"},
      {"Etc/UTC", local_days{2026_y / March / 11} + 6h, "2026-03-11"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.fecha);
    EXPECT_EQ(fechaOperativaDe(en(c.zona, c.local)), c.fecha);
  }
}

// In Caracas, four hours behind UTC, midnight is 04:00 and the next day's 06:00 is 10:00, which
// makes 30 hours. Windows of neighbouring dates overlap: 00:00 to 06:00 on 11 March lies in the
// window of the 10th and in that of the 11th, though fechaOperativaDe gives those hours to the
// 10th.
TEST(RangoTurno, DeMedianocheALasSeisDelDiaSiguienteEnUTC) {
  struct Caso {
    const char* zona;
    const char* fecha;
    const char* desde;
    const char* hasta;
  };
  // The bounds are texts in UTC without a zone mark, and blanks around the date are accepted. In
  // the New York rows, midnight is taken at five hours behind UTC and the closing 06:00 at four;
  // the hour skipped on 8 March falls inside both windows.
  const Caso casos[] = {
      {"America/Caracas", "2026-03-10", "2026-03-10T04:00:00", "2026-03-11T10:00:00"},
      {"America/Caracas", "  2026-03-10 \t", "2026-03-10T04:00:00", "2026-03-11T10:00:00"},
      {"America/Caracas", "2026-01-31", "2026-01-31T04:00:00", "2026-02-01T10:00:00"},
      {"America/Caracas", "2026-12-31", "2026-12-31T04:00:00", "2027-01-01T10:00:00"},
      {"America/Caracas", "2028-02-29", "2028-02-29T04:00:00", "2028-03-01T10:00:00"},
      // Daylight saving begins on 8 March: each bound takes its own offset,
      // so that weekend's window is 29 hours.
      {"America/New_York", "2026-03-07", "2026-03-07T05:00:00", "2026-03-08T10:00:00"},
      {"America/New_York", "2026-03-08", "2026-03-08T05:00:00", "2026-03-09T10:00:00"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string(c.zona) + " " + c.fecha);
    auto r = rangoTurnoEn(c.fecha, loadEmpresaLocation(c.zona));
    // Stops here on failure, because the lines below read the value.
    ASSERT_TRUE(r.has_value()) << r.error().mensaje;
    EXPECT_EQ(r->desde, c.desde);
    EXPECT_EQ(r->hasta, c.hasta);
  }
}

TEST(RangoTurno, UnaFechaQueNoEsAAAAMMDDFallaNombrandoElTexto) {
  // Wrong shapes stand beside dates with the right shape that do not exist, such as 30 February
  // and month 13, so matching digits and dashes is not enough.
  for (const char* f : {"", "   ", "2026-3-10", "2026-03-1", "2026/03/10", "2026-02-30", "2026-13-01",
                        "2026-03-10x", "10-03-2026", "2026-03-10T00:00:00"}) {
    SCOPED_TRACE(f);
    auto r = rangoTurnoEn(f, loadEmpresaLocation("America/Caracas"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().tipo, TipoError::Validacion);
    EXPECT_NE(r.error().mensaje.find("AAAA-MM-DD"), std::string::npos) << r.error().mensaje;
    // The message quotes the text after trimming: three blanks show up as an empty pair of quotes.
    EXPECT_NE(r.error().mensaje.find("\"" + recortar(f) + "\""), std::string::npos) << r.error().mensaje;
  }
}

// Rows with a null or empty branch match for any real branch, so filtering by one does not hide
// them. "sede-local" and blank text mean no filter at all, while "sede-default" is filtered like a
// real branch. An empty alias drops the "p." prefix.
TEST(ClausulaSede, ElPatronConSuArgumentoSoloParaUnaSedeReal) {
  struct Caso {
    const char* sede;
    const char* alias;
    const char* condicion;
    const char* argumento;  // null: none
  };
  const Caso casos[] = {
      {"  sede-local ", "p", "", nullptr},
      {"", "p", "", nullptr},
      {"   ", "", "", nullptr},
      {"sede-default", "p", " AND (p.sede_id IS NULL OR p.sede_id = '' OR p.sede_id = ?)", "sede-default"},
      {" S1 ", "", " AND (sede_id IS NULL OR sede_id = '' OR sede_id = ?)", "S1"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string("[") + c.sede + "] " + c.alias);
    const auto cl = clausulaSede(c.sede, c.alias);
    EXPECT_EQ(cl.condicion, c.condicion);
    if (!c.argumento) {
      // With no condition there is no question mark, so a leftover argument would upset the
      // binding of the whole query.
      EXPECT_TRUE(cl.args.empty());
      continue;
    }
    ASSERT_EQ(cl.args.size(), 1u);
    // std::get throws if the argument was not stored as text.
    EXPECT_EQ(std::get<std::string>(cl.args[0].dato()), c.argumento);
  }
}

class TurnoApp : public pruebas::EntornoClosing {};

// Goes through the saved settings where the tests above pass the zone and branch directly. The
// range has to equal the New York one in RangoTurno, so the blanks around the zone name must not
// matter.
TEST_F(TurnoApp, LaZonaYLaSedeSalenDeLosAjustes) {
  ajustes("zona_horaria = ?, sede_id = ?", {"  America/New_York ", "B7"});
  EXPECT_EQ(resolverUbicacionHoraria(app).nombre(), "America/New_York");
  auto r = obtenerRangoTurno(app, "2026-03-07");
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->desde, "2026-03-07T05:00:00");
  EXPECT_EQ(clausulaSedePedidos(app, "p").condicion,
            " AND (p.sede_id IS NULL OR p.sede_id = '' OR p.sede_id = ?)");

  // An unknown zone falls back to UTC−4; the business date is still a date.
  ajustes("zona_horaria = 'Marte/Olympus'");
  EXPECT_EQ(resolverUbicacionHoraria(app).offsetEn(sys_days{2026_y / March / 1}), -4h);
  // The result depends on the clock, so it is checked by reading it back as a date and not against
  // a fixed text.
  auto fecha = fechaOperativaActual(app);
  EXPECT_TRUE(leerFechaOperativa(fecha).has_value()) << fecha;
}

}  // namespace
}  // namespace tarvo::closing
