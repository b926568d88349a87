#pragma once
// The stored lines a waiter's pre-bill prints.
#include <string>
#include <vector>

#include "pos/registros/item_carrito.h"

namespace tarvo::bd {
class Enlace;
}

namespace tarvo::waiter {

// The lines pos::leerLineasPedidoLocal gives for `id`, with only what the
// ticket prints filled in (name, quantity, price and discount) when every
// stored name is there as it prints; otherwise that reader's whole lines.
std::vector<pos::ItemCarrito> lineasDePrecuentaGuardadas(bd::Enlace& con, const std::string& id);

}  // namespace tarvo::waiter
