/*
 * Flattens the printer names parsed from each destination of the process's queue into one list,
 * keeping their order and any repeated name.
 */
#include "printing/configuracion/impresoras.h"

#include "platform/impresion/cola.h"
#include "platform/impresion/lista_impresoras.h"

namespace tarvo {

Resultado<std::vector<std::string>> ObtenerImpresoras(App&) {
  std::vector<std::string> nombres;
  for (const auto& destino : impresion::colaProceso().destinos())
    for (auto& n : impresion::analizarListaImpresoras(destino)) nombres.push_back(std::move(n));
  return nombres;
}

}  // namespace tarvo
