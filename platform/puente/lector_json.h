#pragma once
// Reads the members of a JSON object the way the page's payloads need it:
// unknown members are ignored, a missing or null member leaves the field at
// its empty value, and a member of the wrong type is an error that names it.
// The first error wins; later reads do nothing.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo::puente {

using Json = nlohmann::json;

class LectorJson {
 public:
  // Anything but an object or null is an error at once.
  explicit LectorJson(const Json& j);

  void texto(const char* clave, std::string& destino);
  void numero(const char* clave, double& destino);
  // A whole number, also when written as 2.0.
  void entero(const char* clave, int64_t& destino);
  void logico(const char* clave, bool& destino);
  // Absent (or null) stays absent.
  void numeroOpcional(const char* clave, std::optional<double>& destino);
  void textos(const char* clave, std::vector<std::string>& destino);
  void numerosPorClave(const char* clave, std::map<std::string, double>& destino);

  const std::optional<Error>& error() const { return error_; }

 private:
  const Json* miembro(const char* clave) const;
  void fallar(const char* clave, const char* esperado);

  const Json* j_ = nullptr;
  std::optional<Error> error_;
};

// What a record's from_json throws, so that an operation taking the record
// as an argument answers with the field's name; the bridge turns it into
// the call's error text.
class DatoInvalido : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The read's value, or DatoInvalido with its error.
template <class T>
T valorOLanzar(Resultado<T> r) {
  if (!r) throw DatoInvalido(r.error().mensaje);
  return std::move(*r);
}

// A JSON list of records, each read by `leer`; null is an empty list. An
// element's error is prefixed with its position ("línea 2: ...").
template <class T, class F>
Resultado<std::vector<T>> leerLista(const Json& j, const char* elemento, F leer) {
  std::vector<T> r;
  if (j.is_null()) return r;
  if (!j.is_array()) return fallo("se esperaba una lista", TipoError::Validacion);
  r.reserve(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    auto x = leer(j[i]);
    if (!x) return fallo(x.error().envolver(std::string(elemento) + " " + std::to_string(i + 1)));
    r.push_back(std::move(*x));
  }
  return r;
}

}  // namespace tarvo::puente
