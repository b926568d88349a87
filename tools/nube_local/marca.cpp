/*
 * Formats the current UTC time as text with a fixed width of 32 characters, such as
 * `2024-01-05T03:04:05.000042+00:00`, so that two marks in four-digit years sort as strings in
 * time order.
 */
#include "tools/nube_local/marca.h"

#include <chrono>
#include <cstdio>

namespace tarvo::nube_local {

std::string ahoraUTC() {
  using namespace std::chrono;
  const auto t = floor<microseconds>(system_clock::now());
  // Flooring to days gives midnight UTC; what is left after subtracting it is the time of day.
  const auto dias = floor<days>(t);
  const year_month_day ymd{dias};
  const hh_mm_ss hms{t - dias};
  char b[40];
  std::snprintf(b, sizeof b, "%04d-%02u-%02uT%02d:%02d:%02d.%06lld+00:00", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()), static_cast<long long>(hms.subseconds().count()));
  return b;
}

}  // namespace tarvo::nube_local
