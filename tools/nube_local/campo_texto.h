#pragma once
// A text field of a JSON object, or `porDefecto` when it is missing or not text.
#include <string>

#include <nlohmann/json.hpp>

namespace tarvo::nube_local {

inline std::string campoTexto(const nlohmann::json& o, const char* clave, std::string porDefecto = {}) {
  auto it = o.find(clave);
  return it != o.end() && it->is_string() ? it->get<std::string>() : porDefecto;
}

}  // namespace tarvo::nube_local
