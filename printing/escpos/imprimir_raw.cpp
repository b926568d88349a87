/*
 * Refuses an empty printer name before the spooler is touched, then passes the bytes on unchanged;
 * the shorter form does so through the process's spooler.
 */
#include "printing/escpos/imprimir_raw.h"

#include "platform/impresion/cola.h"

namespace tarvo {

Resultado<void> ImprimirRaw(impresion::ColaImpresion& cola, const std::string& impresora, std::string_view bytes) {
  if (impresora.empty()) return fallo("no hay impresora configurada", TipoError::Validacion);
  return cola.imprimirRaw(impresora, bytes);
}

Resultado<void> ImprimirRaw(const std::string& impresora, std::string_view bytes) {
  return ImprimirRaw(impresion::colaProceso(), impresora, bytes);
}

}  // namespace tarvo
