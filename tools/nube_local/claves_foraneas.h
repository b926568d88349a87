#pragma once
// The cloud's references between tables: a row written through the REST
// routes that names a parent row the cloud does not hold is refused as the
// database would refuse it (409, code "23503", the constraint named). A
// null or absent reference is no reference. Rows a test inserts directly
// are not checked.
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace tarvo::nube_local {

struct ClaveForanea {
  const char* tabla;
  const char* columna;
  const char* referida;
  const char* columnaReferida;
  const char* nombre;
};

// Whether the table `referida` holds a row whose `columna` is `valor`.
using ExisteFila = std::function<bool(const std::string& referida, const std::string& columna,
                                      const nlohmann::json& valor)>;

// The reference of `tabla` that `fila` breaks, or none.
const ClaveForanea* violacionForanea(const std::string& tabla, const nlohmann::json& fila, const ExisteFila& existe);

// The refusal's body for `c` and the value that broke it.
nlohmann::json errorForaneo(const ClaveForanea& c, const nlohmann::json& valor);

}  // namespace tarvo::nube_local
