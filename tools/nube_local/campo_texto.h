#pragma once
// A text field of a JSON object, or `porDefecto` when it is missing or not text.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tarvo::nube_local {

inline std::string campoTexto(const nlohmann::json& o, const char* clave, std::string porDefecto = {}) {
  auto it = o.find(clave);
  return it != o.end() && it->is_string() ? it->get<std::string>() : porDefecto;
}

// ASCII letters lowered; the stand-in's searches ignore case only there.
inline std::string minusculasAscii(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Whether that field is the text `valor`, without copying it: the sale
// function compares it on every row of its tables.
inline bool textoIgual(const nlohmann::json& o, const char* clave, std::string_view valor) {
  auto it = o.find(clave);
  return it != o.end() && it->is_string() && it->get_ref<const std::string&>() == valor;
}

}  // namespace tarvo::nube_local
