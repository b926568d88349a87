#pragma once
// A table paid from a waiter's device, closed as a finished sale with the
// payments the account recorded.
#include <string>

#include "platform/resultado.h"
#include "pos/venta/finalizar_venta.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// Returns the sale id (the order's own) and emits `mesas_actualizadas`. A
// voided order is refused: its lines and payments are gone, and releasing it
// would invent a collected sale after the void.
Resultado<std::string> LiberarMesaPagada(App& app, std::string pedidoId);

// The same, with `conLaVenta` committed in the sale's transaction (a
// waiter's request marks itself handled there).
Resultado<std::string> liberarMesaPagada(App& app, const std::string& pedidoId, const pos::ConLaVenta& conLaVenta);

}  // namespace tarvo::orders
