#pragma once
#include <string>
#include <string_view>

#include "platform/impresion/cola.h"
#include "platform/resultado.h"

namespace tarvo {

// Sends `bytes` to the named printer as one raw document of one page,
// "Tarvo Receipt", and returns once the printer has taken it or with why it
// did not. An empty name fails at once ("no hay impresora configurada").
// Nothing is retried here: callers that print copies call once per copy.
Resultado<void> ImprimirRaw(const std::string& impresora, std::string_view bytes);
// The same through a given spooler (an App's own, see cola_app.h).
Resultado<void> ImprimirRaw(impresion::ColaImpresion& cola, const std::string& impresora, std::string_view bytes);

}  // namespace tarvo
