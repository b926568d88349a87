#pragma once
// The business date and its shift window: sales before 06:00 belong to the
// previous date, and a date's window runs from its midnight to 06:00 of the
// next calendar date, both in the company zone. The pure forms take the
// instant and the zone; the App forms read the zone from the settings.
#include <date/date.h>

#include <string>
#include <string_view>

#include "core/zona_horaria/marcas_tiempo.h"
#include "core/zona_horaria/zona_empresa.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

inline constexpr int kHoraInicioJornada = 6;

// Both bounds are UTC "YYYY-MM-DDTHH:MM:SS", inclusive for the callers, who
// compare them through SQLite's datetime().
struct RangoTurno {
  std::string desde;
  std::string hasta;
};

// The trimmed text as a calendar date of the form AAAA-MM-DD.
Resultado<date::year_month_day> leerFechaOperativa(std::string_view fecha);

// The business date of an instant, YYYY-MM-DD.
std::string fechaOperativaDe(const InstanteEmpresa& t);

// The window of a business date in that zone; each bound takes the offset of
// its own instant (a daylight-saving change inside the window moves one).
Resultado<RangoTurno> rangoTurnoEn(std::string_view fecha, const ZonaEmpresa& zona);

// The company zone of the settings (never fails: fixed table, then UTC−4).
ZonaEmpresa resolverUbicacionHoraria(App& app);
std::string fechaOperativaActual(App& app);
Resultado<RangoTurno> obtenerRangoTurno(App& app, std::string_view fecha);

}  // namespace tarvo::closing
