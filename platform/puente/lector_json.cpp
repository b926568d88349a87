/*
 * Copies members of a JSON object into the caller's variables, checking each one's type. Every
 * read goes through miembro, which gives nothing for an absent or null member or after a failure,
 * so the destination then keeps the value it had. A caller can therefore read all its fields in a
 * row and look at error() once at the end. Only a pointer to the document is kept, so it must
 * outlive the reader.
 */
#include "platform/puente/lector_json.h"

#include <cmath>

#include <fmt/format.h>

namespace tarvo::puente {

// Null sets neither j_ nor error_: every read then does nothing, as with an empty object.
LectorJson::LectorJson(const Json& j) {
  if (j.is_object()) j_ = &j;
  else if (!j.is_null()) error_ = Error{"se esperaba un objeto JSON", TipoError::Validacion};
}

const Json* LectorJson::miembro(const char* clave) const {
  // This test is what preserves the first error: fallar overwrites error_ unconditionally, but the
  // readers reach it only with a member in hand.
  if (!j_ || error_) return nullptr;
  auto it = j_->find(clave);
  if (it == j_->end() || it->is_null()) return nullptr;
  return &*it;
}

void LectorJson::fallar(const char* clave, const char* esperado) {
  error_ = Error{fmt::format("el campo \"{}\" debe ser {}", clave, esperado), TipoError::Validacion};
}

void LectorJson::texto(const char* clave, std::string& destino) {
  const Json* v = miembro(clave);
  if (!v) return;
  if (!v->is_string()) return fallar(clave, "un texto");
  destino = v->get_ref<const std::string&>();
}

void LectorJson::numero(const char* clave, double& destino) {
  const Json* v = miembro(clave);
  if (!v) return;
  if (!v->is_number()) return fallar(clave, "un número");
  destino = v->get<double>();
}

void LectorJson::entero(const char* clave, int64_t& destino) {
  const Json* v = miembro(clave);
  if (!v) return;
  if (v->is_number_integer()) {
    destino = v->get<int64_t>();
    return;
  }
  if (v->is_number_float()) {
    // The 9.0e15 bound lies just under 2^53, where doubles still represent every whole number
    // exactly, and it keeps the cast within int64_t.
    const double x = v->get<double>();
    // 2.0 is the page's way of writing 2; 2.5 is no round at all.
    if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 9.0e15) {
      destino = static_cast<int64_t>(x);
      return;
    }
  }
  // Reached by values that are not numbers, by fractions such as 2.5 and by doubles at or past the
  // bound.
  fallar(clave, "un número entero");
}

void LectorJson::logico(const char* clave, bool& destino) {
  const Json* v = miembro(clave);
  if (!v) return;
  if (!v->is_boolean()) return fallar(clave, "verdadero o falso");
  destino = v->get<bool>();
}

void LectorJson::numeroOpcional(const char* clave, std::optional<double>& destino) {
  const Json* v = miembro(clave);
  if (!v) return;
  if (!v->is_number()) return fallar(clave, "un número");
  destino = v->get<double>();
}

void LectorJson::textos(const char* clave, std::vector<std::string>& destino) {
  const Json* v = miembro(clave);
  if (!v) return;
  if (!v->is_array()) return fallar(clave, "una lista de textos");
  // Filled aside, so a wrong element halfway leaves destino untouched instead of half replaced.
  std::vector<std::string> r;
  for (const auto& e : *v) {
    if (!e.is_string()) return fallar(clave, "una lista de textos");
    r.push_back(e.get<std::string>());
  }
  // An empty array does clear the destination, unlike null or an absent member.
  destino = std::move(r);
}

void LectorJson::numerosPorClave(const char* clave, std::map<std::string, double>& destino) {
  const Json* v = miembro(clave);
  if (!v) return;
  if (!v->is_object()) return fallar(clave, "un objeto de números");
  // Also built apart: one value that is not a number rejects the whole object and destino keeps
  // its entries.
  std::map<std::string, double> r;
  for (const auto& [k, e] : v->items()) {
    if (!e.is_number()) return fallar(clave, "un objeto de números");
    r[k] = e.get<double>();
  }
  destino = std::move(r);
}

}  // namespace tarvo::puente
