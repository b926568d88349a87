/*
 * Turns a failure count into a randomised wait, and a duration into log text.
 */
#include "sync/salida/espera.h"

#include <algorithm>

#include <fmt/core.h>

namespace tarvo::sync::salida {

using namespace std::chrono_literals;

Duracion backoffDuration(int64_t k, const Azar& azar) {
  k = std::clamp<int64_t>(k, 1, 7);
  // k = 3: base 80 s, wait 60 to 100 s; k = 7: 1280 s, cut to 900 s.
  const Duracion base = std::min<Duracion>(Duracion(10s) * (int64_t{1} << k), Duracion(900s));
  return base - base / 4 + Duracion(azar(base.count() / 2));
}

std::string textoDuracion(Duracion d) {
  const bool negativa = d < Duracion::zero();
  if (negativa) d = -d;
  // Half a second and more goes up, as the log's rounding does.
  int64_t s = std::chrono::duration_cast<std::chrono::seconds>(d + 500ms).count();
  std::string t;
  if (s >= 3600) t = fmt::format("{}h{}m{}s", s / 3600, s / 60 % 60, s % 60);
  else if (s >= 60) t = fmt::format("{}m{}s", s / 60, s % 60);
  else t = fmt::format("{}s", s);
  // -400 ms rounds to 0 and prints "0s", not "-0s".
  return negativa && s ? "-" + t : t;
}

}  // namespace tarvo::sync::salida
