/*
 * Produces wall-clock times as std::tm, from the machine's zone or a named one, and prints them
 * day first in two layouts. Both sources fill the same fields, so the formatters need not know
 * where a time came from.
 */
#include "core/zona_horaria/reloj.h"

#include <fmt/format.h>

#include "core/zona_horaria/zona_empresa.h"

namespace tarvo {

std::tm horaLocal() {
  const std::time_t ahora = std::time(nullptr);
  std::tm t{};
  localtime_r(&ahora, &t);
  return t;
}

std::tm aTm(date::local_seconds local) {
  const auto dia = date::floor<date::days>(local);
  const date::year_month_day fecha{dia};
  const date::hh_mm_ss hora{local - dia};
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, and the formatters add both back. Weekday,
  // day of the year and the daylight-saving flag stay zero.
  t.tm_year = static_cast<int>(fecha.year()) - 1900;
  t.tm_mon = static_cast<int>(static_cast<unsigned>(fecha.month())) - 1;
  t.tm_mday = static_cast<int>(static_cast<unsigned>(fecha.day()));
  t.tm_hour = static_cast<int>(hora.hours().count());
  t.tm_min = static_cast<int>(hora.minutes().count());
  t.tm_sec = static_cast<int>(hora.seconds().count());
  return t;
}

std::tm horaEnZonaDeBase(const std::string& zona) {
  const date::time_zone* tz = zona.empty() ? nullptr : zonaDeBase(zona);
  if (!tz) return horaLocal();
  return aTm(date::make_zoned(tz, std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()))
                 .get_local_time());
}

std::string fechaHora12(const std::tm& t) {
  // Hours 0 and 12 both leave remainder 0 and print as 12; 15 prints as 03 with PM.
  const int h = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  return fmt::format("{:02d}/{:02d}/{:04d} {:02d}:{:02d}:{:02d} {}", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, h,
                     t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
}

std::string fechaHora24(const std::tm& t) {
  return fmt::format("{:02d}/{:02d}/{:04d} {:02d}:{:02d}:{:02d}", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900,
                     t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace tarvo
