#pragma once
// The bounds a sale's line passes before anything is stored, for every
// writer of lines: the cashier's sale and a waiter's round alike.
#include <string_view>
#include <vector>

#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"

namespace tarvo::pos {

// A product id of a sane length, a quantity above 0 and bounded, a finite
// and bounded price and discount; the refusal names the line by its place.
Resultado<void> validarLineasVenta(const std::vector<ItemCarrito>& lineas);

}  // namespace tarvo::pos
