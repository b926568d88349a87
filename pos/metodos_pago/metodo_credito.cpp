/*
 * Tests a payment method's name for credit wording by searching for substrings in its lower-cased
 * form.
 */
#include "pos/metodos_pago/metodo_credito.h"

#include "core/texto/minusculas.h"

namespace tarvo::pos {

bool esMetodoCredito(std::string_view nombre) {
  const std::string m = minusculasUnicode(nombre);
  return m.find("credit") != std::string::npos || m.find("crédit") != std::string::npos ||
         m.find("fiado") != std::string::npos;
}

}  // namespace tarvo::pos
