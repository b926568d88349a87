#pragma once
// The frame every drawn page runs: open the printer, start the document
// and its page, lay out with the page's face, scale and margins, draw, end
// the page and the document. The fonts and then the device are released on
// every way out.
#include <functional>
#include <string>

#include "platform/impresion/cola.h"
#include "printing/dibujo/renderer.h"

namespace tarvo {

struct PaginaDibujada {
  std::string impresora;
  std::string titulo;           // the document's name in the queue
  std::string cara;             // the face; empty draws in Arial
  long long escala = 100;       // percent, clamped to 50–200 by the renderer
  std::string margenes;         // `margen_recibo` as stored
  std::string errorInicio;      // what a document that did not start, or did not end, returns
};

// An open error passes unchanged. A document reaches the printer only at
// its end, so a failed end or a refused submission returns `errorInicio`
// like a failed start (the reason goes to the log) and the job is cancelled.
Resultado<void> dibujarPagina(impresion::ColaImpresion& cola, const PaginaDibujada& p,
                              const std::function<void(GDITicketRenderer&)>& dibujar);

}  // namespace tarvo
