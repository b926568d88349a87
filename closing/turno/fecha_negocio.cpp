/*
 * Turns instants into business dates, and business dates into pairs of UTC texts. The App
 * functions fetch the zone, and for the current date also the clock, then hand over to the pure
 * functions. A window is computed only from a date that leerFechaOperativa accepted, so a
 * malformed text ends as a validation error.
 */
#include "closing/turno/fecha_negocio.h"

#include <fmt/format.h>

#include <cctype>
#include <chrono>

#include "core/zona_horaria/ahora_empresa.h"
#include "platform/texto.h"

namespace tarvo::closing {

namespace {

using namespace std::chrono_literals;

std::string textoFecha(const date::year_month_day& d) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                     static_cast<unsigned>(d.day()));
}

std::string textoUTC(date::sys_seconds t) {
  const auto dia = date::floor<date::days>(t);
  const date::year_month_day ymd{dia};
  const date::hh_mm_ss hms{t - dia};
  return fmt::format("{}T{:02}:{:02}:{:02}", textoFecha(ymd), hms.hours().count(), hms.minutes().count(),
                     hms.seconds().count());
}

bool esDigito(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

int numero(std::string_view s) {
  int n = 0;
  // Does not check for signs, letters or overflow: the caller passes groups of two or four
  // characters already known to be digits.
  for (char c : s) n = n * 10 + (c - '0');
  return n;
}

}  // namespace

Resultado<date::year_month_day> leerFechaOperativa(std::string_view fecha) {
  const std::string_view f = recortarEspacios(fecha);
  bool forma = f.size() == 10 && f[4] == '-' && f[7] == '-';
  for (std::size_t i = 0; forma && i < f.size(); ++i)
    if (i != 4 && i != 7 && !esDigito(f[i])) forma = false;
  if (forma) {
    // The right shape does not prove that the date exists; ok() turns away month 13 or 2025-02-30.
    const date::year_month_day d{date::year{numero(f.substr(0, 4))},
                                 date::month{static_cast<unsigned>(numero(f.substr(5, 2)))},
                                 date::day{static_cast<unsigned>(numero(f.substr(8, 2)))}};
    if (d.ok()) return d;
  }
  return fallo(fmt::format("fecha inválida \"{}\": se espera AAAA-MM-DD", f), TipoError::Validacion);
}

std::string fechaOperativaDe(const InstanteEmpresa& t) {
  const auto local = t.local();
  const auto dia = date::floor<date::days>(local);
  const auto hora = date::floor<std::chrono::hours>(local - dia);
  // At 05:59 on 1 March 2025 the hour is 5, below 6, so the result is 2025-02-28; at 06:00 it is
  // 2025-03-01. Subtracting from a day count crosses months and years by itself.
  return textoFecha(date::year_month_day{hora.count() < kHoraInicioJornada ? dia - date::days{1} : dia});
}

Resultado<RangoTurno> rangoTurnoEn(std::string_view fecha, const ZonaEmpresa& zona) {
  auto d = leerFechaOperativa(fecha);
  if (!d) return fallo(d.error());
  const date::local_days inicio{*d};
  const date::local_seconds desde{inicio};
  // For 2025-03-10 this is 2025-03-11 06:00 on the local clock. The sum is done in local time and
  // converted afterwards, so the end stays at 06:00 even when the offset changes in between.
  const date::local_seconds hasta{inicio + date::days{1} + std::chrono::hours{kHoraInicioJornada}};
  return RangoTurno{textoUTC(zona.aUTC(desde)), textoUTC(zona.aUTC(hasta))};
}

ZonaEmpresa resolverUbicacionHoraria(App& app) { return loadEmpresaLocation(zonaHorariaConfig(app)); }

std::string fechaOperativaActual(App& app) {
  const auto ahora = date::floor<std::chrono::seconds>(std::chrono::system_clock::now());
  return fechaOperativaDe(InstanteEmpresa{ahora, {}, resolverUbicacionHoraria(app)});
}

Resultado<RangoTurno> obtenerRangoTurno(App& app, std::string_view fecha) {
  return rangoTurnoEn(fecha, resolverUbicacionHoraria(app));
}

}  // namespace tarvo::closing
