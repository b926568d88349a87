/*
 * Formats an instant as local time plus UTC offset, both taken from one localtime_r result so that
 * they agree across clock changes.
 */
#include "orders/cuentas/marca_maquina.h"

#include <fmt/core.h>

#include <cstdlib>
#include <ctime>

namespace tarvo::orders {

std::string marcaMaquinaRFC3339(std::chrono::system_clock::time_point t) {
  const std::time_t s = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&s, &tm);
  std::string r = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                              tm.tm_hour, tm.tm_min, tm.tm_sec);
  const long off = tm.tm_gmtoff;
  if (off == 0) return r + "Z";
  // The sign is printed apart: −16200 seconds gives 4 and 30, so "-04:30".
  const long a = std::labs(off);
  return r + fmt::format("{}{:02}:{:02}", off < 0 ? '-' : '+', a / 3600, (a % 3600) / 60);
}

}  // namespace tarvo::orders
