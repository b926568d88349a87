#include "printing/dibujo/documento.h"

#include "platform/registro.h"
#include "printing/dibujo/margenes.h"

namespace tarvo {

Resultado<void> dibujarPagina(impresion::ColaImpresion& cola, const PaginaDibujada& p,
                              const std::function<void(GDITicketRenderer&)>& dibujar) {
  auto dc = openPrinterDC(cola, p.impresora);
  if (!dc) return fallo(dc.error());
  // Declared after the device, so released before it.
  std::unique_ptr<GDITicketRenderer> r;
  auto noImprimio = [&](const Error& e) {
    logf("[Impresion] {}", e.mensaje);
    // A printer that did not answer is named with its wait: the caller
    // tries it no more in this call.
    if (e.tipo == TipoError::SinRespuesta) return fallo(e);
    return fallo(p.errorInicio);
  };
  if (auto inicio = (*dc)->iniciarDocumento(p.titulo); !inicio) return noImprimio(inicio.error());
  (*dc)->iniciarPagina();
  const auto m = parseMargenes(p.margenes);
  r = NewGDITicketRenderer(**dc, p.cara, p.escala, m.Izquierda, m.Derecha);
  dibujar(*r);
  (*dc)->terminarPagina();
  if (auto fin = (*dc)->terminarDocumento({r->dpiY, r->pageWidth, r->alto()}); !fin) return noImprimio(fin.error());
  return {};
}

}  // namespace tarvo
