#pragma once
// One line of a stored order cancelled on the cashier's request: the line
// goes (or shrinks), the order's total follows and an audit row is kept.
// Nothing is printed here; the page prints the cancellation ticket.
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// The line is found by its id, else by product id or name, else by the name
// before its "(", else (for a 2x1 or cocktail request) the promotion line.
// A line not found is logged and the rest still runs.
Resultado<void> CancelarItemComanda(App& app, std::string pedidoId, std::string detalleId, std::string productoId,
                                    std::string nombreProducto, double cantidad, std::string motivo,
                                    std::string usuario);

// The statements of a cancellation, in their transaction, without what
// follows the commit (live copy, event, log line).
struct ItemCancelado {
  std::string pedidoId;  // trimmed
  std::string nombre;    // the found line's, else the one asked for
  std::string cantidad;  // as the audit prints it
  double total = 0;      // the order's new total
};
Resultado<ItemCancelado> cancelarLineaPedido(App& app, std::string pedidoId, const std::string& detalleId,
                                             const std::string& productoId, const std::string& nombreProducto,
                                             double cantidad, const std::string& motivo, const std::string& usuario);

}  // namespace tarvo::orders
