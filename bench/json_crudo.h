#pragma once
// A reference's answer written by hand as JSON text: keys and values
// appended as they come, strings escaped, numbers in their shortest form
// (a whole amount keeps its ".0", as JSON writers print a double).
#include <fmt/format.h>

#include <cmath>
#include <string>
#include <string_view>

namespace tarvo::bench::json {

inline void texto(std::string& s, std::string_view t) {
  s += '"';
  for (const char c : t) {
    switch (c) {
      case '"': s += "\\\""; break;
      case '\\': s += "\\\\"; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20)
          fmt::format_to(std::back_inserter(s), "\\u{:04x}", static_cast<unsigned>(c));
        else
          s += c;
    }
  }
  s += '"';
}

inline void numero(std::string& s, double d) {
  if (!std::isfinite(d)) {
    s += "null";
    return;
  }
  if (d == std::floor(d) && std::abs(d) < 1e15)
    fmt::format_to(std::back_inserter(s), "{:.1f}", d);
  else
    fmt::format_to(std::back_inserter(s), "{}", d);
}

inline void entero(std::string& s, long long n) { fmt::format_to(std::back_inserter(s), "{}", n); }

inline void logico(std::string& s, bool b) { s += b ? "true" : "false"; }

// `"k":`, after a comma unless it opens its object.
inline void clave(std::string& s, std::string_view k) {
  if (!s.empty() && s.back() != '{') s += ',';
  texto(s, k);
  s += ':';
}

}  // namespace tarvo::bench::json
