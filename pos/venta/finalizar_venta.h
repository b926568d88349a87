#pragma once
// Finishing a sale: every counter sale, every account or table closed, every
// table released after a waiter's payment. The order, its lines, payments,
// receivable and the two cloud documents are written in one transaction;
// either all of them stand or none does.
#include <functional>
#include <string>
#include <vector>

#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"

namespace tarvo {
class App;
namespace bd {
class Enlace;
}
}  // namespace tarvo

namespace tarvo::pos {

// Arguments in the page's order: the order to close (empty for a new
// counter sale), branch, cashier (empty: "cajero-1"), customer id, customer
// or account name, document, phone, waiter, lines (their discounts already
// computed), payments, total (tip excluded), amount paid, rate, discount,
// tip. Returns the order id. After the commit, and without waiting, it
// removes the account's live cloud copy (only for a given id) and sends the
// lines not yet in the kitchen there.
Resultado<std::string> FinalizarVenta(App& app, std::string id, std::string sedeId, std::string usuarioId,
                                      std::string clienteId, std::string nombre, std::string cedula,
                                      std::string telefono, std::string mesero, std::vector<ItemCarrito> lineas,
                                      std::vector<Pago> pagos, double total, double pagado, double tasa,
                                      double descuento, double propina);

// Runs on the sale's transaction after its writes, before the commit: what
// it writes stands or falls with the sale, and its error undoes the sale.
using ConLaVenta = std::function<Resultado<void>(bd::Enlace&)>;

// FinalizarVenta, with `conLaVenta` (none: the same as FinalizarVenta).
Resultado<std::string> finalizarVentaCon(App& app, std::string id, std::string sedeId, std::string usuarioId,
                                         std::string clienteId, std::string nombre, std::string cedula,
                                         std::string telefono, std::string mesero, std::vector<ItemCarrito> lineas,
                                         std::vector<Pago> pagos, double total, double pagado, double tasa,
                                         double descuento, double propina, const ConLaVenta& conLaVenta);

}  // namespace tarvo::pos
