#include "orders/cancelaciones/despacho_cancelacion.h"

#include "core/app/app.h"
#include "platform/registro.h"

namespace tarvo::orders {

// Stands until the kitchen dispatch of stations is built.
Resultado<void> imprimirComandaCancelacionInterna(App&, const std::string& pedidoId,
                                                  const std::vector<pos::ItemCarrito>& lineas, const std::string&,
                                                  bool, const std::string&) {
  logf("[Cocina] Impresión de cancelaciones no disponible: el pedido {} no se imprimió (líneas: {})", pedidoId,
       lineas.size());
  return fallo("la impresión de cancelaciones en cocina aún no está disponible");
}

DespachoCancelacion& despachoCancelacion(App& app) { return app.estado<DespachoCancelacion>(); }

}  // namespace tarvo::orders
