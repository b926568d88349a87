#include "sync/salida/clases_error.h"

#include <array>
#include <string>

#include "core/texto/minusculas.h"

namespace tarvo::sync::salida {

namespace {

// 523 is not among them.
constexpr std::array kTransitorios{
    "error de red", "timeout",  "deadline exceeded", "connection refused", "connection reset", "eof",
    "no such host", "http 429", "http 500",          "http 502",           "http 503",         "http 504",
    "http 520",     "http 521", "http 522",          "http 524",           "http 525"};
constexpr std::array kAutenticacion{"http 401", "http 403", "expired"};
// A row that names a parent the cloud does not hold yet (a payment before
// its invoice) is refused with a foreign-key violation: the parent may still
// arrive, so the row waits rather than being set aside.
constexpr std::array kFaltaPadre{"\"23503\""};
constexpr std::array kPermanentes{"http 400", "http 404", "http 409", "http 422", "payload json inválido",
                                  "error parseando payload"};

template <std::size_t N>
bool contieneAlguno(const std::string& texto, const std::array<const char*, N>& palabras) {
  for (const char* p : palabras)
    if (texto.find(p) != std::string::npos) return true;
  return false;
}

enum class Clase { Transitoria, Permanente, Ninguna };

// One lower-casing and one reading per text.
Clase claseDe(std::string_view error) {
  if (error.empty()) return Clase::Ninguna;
  const std::string t = minusculasUnicode(error);
  if (contieneAlguno(t, kTransitorios)) return Clase::Transitoria;
  // Authentication problems are never permanent.
  if (contieneAlguno(t, kAutenticacion) || contieneAlguno(t, kFaltaPadre)) return Clase::Ninguna;
  return contieneAlguno(t, kPermanentes) ? Clase::Permanente : Clase::Ninguna;
}

}  // namespace

bool isTransientCloudError(std::string_view error) { return claseDe(error) == Clase::Transitoria; }

bool isPermanentValidationError(std::string_view error) { return claseDe(error) == Clase::Permanente; }

Error clasificarFallo(Error e) {
  switch (claseDe(e.mensaje)) {
    case Clase::Transitoria: e.tipo = TipoError::Red; break;
    case Clase::Permanente: e.tipo = TipoError::Validacion; break;
    case Clase::Ninguna:
      if (e.tipo == TipoError::Red || e.tipo == TipoError::Validacion) e.tipo = TipoError::General;
      break;
  }
  return e;
}

}  // namespace tarvo::sync::salida
