/*
 * Reads members of a JSON value without throwing: `campo` does the lookup, and the other readers
 * check the type it found before converting.
 */
#include "core/nube/campos.h"

namespace tarvo::nube {

const nlohmann::json& campo(const nlohmann::json& o, const char* clave) {
  // Static because a reference is returned and must outlive the call. A found member's reference
  // lasts only as long as `o` does.
  static const nlohmann::json nulo;
  if (!o.is_object()) return nulo;
  auto it = o.find(clave);
  return it == o.end() ? nulo : *it;
}

std::string campoTexto(const nlohmann::json& o, const char* clave) {
  const auto& v = campo(o, clave);
  return v.is_string() ? v.get<std::string>() : std::string();
}

double campoNumero(const nlohmann::json& o, const char* clave, double siNo) {
  const auto& v = campo(o, clave);
  return v.is_number() ? v.get<double>() : siNo;
}

std::string comoTexto(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.is_null() ? std::string() : v.dump();
}

std::string campoComoTexto(const nlohmann::json& o, const char* clave) { return comoTexto(campo(o, clave)); }

}  // namespace tarvo::nube
