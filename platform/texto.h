#pragma once
// Trimming, the one way every reader of typed or stored text does it.
#include <string>
#include <string_view>

namespace tarvo {

// Leading and trailing ASCII white space removed.
inline std::string_view recortarEspacios(std::string_view s) {
  constexpr std::string_view kBlancos = " \t\n\r\v\f";
  auto ini = s.find_first_not_of(kBlancos);
  if (ini == std::string_view::npos) return {};
  auto fin = s.find_last_not_of(kBlancos);
  return s.substr(ini, fin - ini + 1);
}

inline std::string recortar(std::string_view s) { return std::string(recortarEspacios(s)); }

}  // namespace tarvo
