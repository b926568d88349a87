/*
 * Words the error for a job whose printer gave no answer in time, and hands out the process's one
 * spooler: the first colaProceso call picks the backend and later calls return the same object.
 */
#include "platform/impresion/cola.h"

#include <fmt/format.h>

#include <cstdlib>

#include "platform/impresion/cola_captura.h"
#include "platform/impresion/cola_cups.h"

namespace tarvo::impresion {

Error errorSinRespuesta(const std::string& impresora, std::chrono::seconds limite) {
  return Error{fmt::format("la impresora '{}' no respondió en {} s", impresora, limite.count()), TipoError::SinRespuesta};
}

ColaImpresion& colaProceso() {
  // Never destroyed: print tasks may still run while the process ends.
  static ColaImpresion* const cola = [] () -> ColaImpresion* {
    const char* captura = std::getenv("TARVO_PRINT_CAPTURE_DIR");
    // An empty value counts as unset, so CUPS is used.
    if (captura && *captura) return new ColaCaptura(opcionesCapturaDeEntorno());
    return crearColaCups(opcionesCupsDeEntorno()).release();
  }();
  return *cola;
}

}  // namespace tarvo::impresion
