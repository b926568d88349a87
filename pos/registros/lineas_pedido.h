#pragma once
// The stored lines of one order as cart lines, read from the local store
// only. The sales history and the open accounts both start from here; the
// cloud fallback belongs to each caller, so neither can call the other.
#include <string>
#include <vector>

#include "pos/registros/item_carrito.h"

namespace tarvo {
class App;
}
namespace tarvo::bd {
class Enlace;
}

namespace tarvo::pos {

// Lines of the order whose id equals `id` or begins with it (a cashier may
// type the first 8 characters). The name is the stored one, else the
// catalogue's by id, else that of a product whose id_pos or barcode is the
// line's product id, else the product id. Never fails: an empty id, a
// missing database or a failed query give no lines.
std::vector<ItemCarrito> leerLineasPedidoLocal(App& app, const std::string& id);
// The same on a connection the caller holds (its reads join the caller's).
std::vector<ItemCarrito> leerLineasPedidoLocal(bd::Enlace& con, const std::string& id);

}  // namespace tarvo::pos
