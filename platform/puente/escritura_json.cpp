#include "platform/puente/escritura_json.h"

#include <cmath>
#include <cstdint>

namespace tarvo::puente {

namespace {

// nlohmann prints a whole double as "20.0"; the same value as an integer
// prints "20". Beyond 2^53 a double is always whole, and an int64 still
// holds it exactly up to 2^63.
template <class J>
void enteros(J& j) {
  if (j.is_number_float()) {
    const double x = j.template get<double>();
    if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 9.2e18 && !(x == 0 && std::signbit(x)))
      j = static_cast<std::int64_t>(x);
    return;
  }
  if (j.is_structured())
    for (auto& e : j) enteros(e);
}

template <class J>
std::string escribir(J j) {
  enteros(j);
  return j.dump(-1, ' ', false, J::error_handler_t::replace);
}

}  // namespace

std::string escribirJson(const nlohmann::json& j) { return escribir(j); }
std::string escribirJson(const nlohmann::ordered_json& j) { return escribir(j); }

}  // namespace tarvo::puente
