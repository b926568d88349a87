#include "printing/escpos/imprimir_raw.h"

#include "platform/impresion/cola.h"

namespace tarvo {

Resultado<void> ImprimirRaw(const std::string& impresora, std::string_view bytes) {
  if (impresora.empty()) return fallo("no hay impresora configurada", TipoError::Validacion);
  return impresion::colaProceso().imprimirRaw(impresora, bytes);
}

}  // namespace tarvo
