#pragma once
// The read side of open accounts: the tables view's list and an order's
// lines as cart lines.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// Open orders created within the last 24 hours (an empty stamp counts as
// now), newest first, their stamps in the company zone. Always a list; only
// the query's failure is an error.
Resultado<nlohmann::json> ObtenerCuentasAbiertas(App& app);

// The order's stored lines (by id or its first characters), else the
// cloud's; never fails, at most one pass through the cloud reads.
std::vector<pos::ItemCarrito> ObtenerDetallesPedido(App& app, const std::string& id);

}  // namespace tarvo::orders
