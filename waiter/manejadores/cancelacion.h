#pragma once
// A waiter taking items back from a table's open account: each item found
// among the stored lines is deleted or reduced, the total follows, an audit
// row is kept and the kitchen gets the cancellation ticket.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "waiter/recepcion/busqueda_cuenta.h"
#include "waiter/recepcion/comanda_remota.h"

namespace tarvo {
class App;
}

namespace tarvo::waiter {

// The comment without its "[CANCELACION]" and a leading "Motivo:";
// "Cancelado por mesero" when nothing is left.
std::string motivoCancelacion(std::string_view comentario);

// Always acknowledges: with no open account there is nothing to take back,
// and an item not found is logged and skipped.
void manejarCancelacion(App& app, const ComandaRemota& c, const std::vector<ItemComandaExterna>& items,
                        const std::optional<CuentaEncontrada>& cuenta);

}  // namespace tarvo::waiter
