/*
 * Hands out the App's own slot for printing cancellation tickets.
 */
#include "orders/cancelaciones/despacho_cancelacion.h"

#include "core/app/app.h"

namespace tarvo::orders {

DespachoCancelacion& despachoCancelacion(App& app) { return app.estado<DespachoCancelacion>(); }

}  // namespace tarvo::orders
