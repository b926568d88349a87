#pragma once
// Trimming, the one way every reader of typed or stored text does it, and
// the comparison of names written in any letter case.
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

// Equal but for the letter case of A–Z.
inline bool igualSinMayusculas(std::string_view a, std::string_view b) {
  constexpr auto minuscula = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (minuscula(a[i]) != minuscula(b[i])) return false;
  return true;
}

}  // namespace tarvo
