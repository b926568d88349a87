#pragma once
// Drawn pages through CUPS: the printer is a CUPS destination, the page a
// cairo recording sent at the end of the document as one PDF page
// (application/pdf), watched until its job has printed like a raw document.
// On a till the queue's filters and driver turn the PDF into the printer's
// own data; a raw queue passes it on as it is.
#include <chrono>
#include <memory>
#include <string>

#include "platform/impresion/dispositivo.h"

namespace tarvo::impresion {

// The destination's resolution (printer-resolution-default) and printable
// width (the default media less its side margins), 0 for what it does not say.
Resultado<std::unique_ptr<DispositivoDibujo>> abrirDispositivoCups(const std::string& impresora,
                                                                     std::chrono::seconds limiteTrabajo);

}  // namespace tarvo::impresion
