#pragma once
// A waiter asking for a table's pre-bill on the receipt printer.
#include <optional>
#include <string_view>
#include <vector>

#include "pos/registros/item_carrito.h"
#include "waiter/recepcion/comanda_remota.h"

namespace tarvo {
class App;
}

namespace tarvo::waiter {

// The rate the pre-bill prints at: the rate plus its points when above 1,
// else the rate alone, and 1 when that is not above 1 either.
double tasaDePrecuenta(double tasa, double puntos);

// The request's own lines; none at all when any value has the wrong type.
std::vector<pos::ItemCarrito> lineasDePrecuenta(std::string_view items);

// Everything but the acknowledgement: the account and its lines, the
// printing and the page's notice.
void imprimirPrecuentaMesero(App& app, const ComandaRemota& c);

// The handler of "precuenta" and "imprimir_precuenta": printed while the
// intake waits, then `precuenta_impresa_remota` and the acknowledgement,
// whether or not it printed.
void manejarPrecuenta(App& app, const ComandaRemota& c);

}  // namespace tarvo::waiter
