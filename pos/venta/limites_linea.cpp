/*
 * Checks a sale's lines one by one in their given order and returns the first refusal; an empty
 * list passes.
 */
#include "pos/venta/limites_linea.h"

#include <fmt/format.h>

#include "core/texto/limites.h"

namespace tarvo::pos {

Resultado<void> validarLineasVenta(const std::vector<ItemCarrito>& lineas) {
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const auto& l = lineas[i];
    // Counted from 1, so a bad quantity at index 0 is refused as "línea 1: cantidad".
    const std::string n = fmt::format("línea {}: ", i + 1);
    if (auto r = validarIdOpcional(n + "producto_id", l.producto_id); !r) return r;
    if (auto r = validarCantidad(n + "cantidad", l.cantidad); !r) return r;
    if (auto r = validarImporte(n + "precio_unitario", l.precio_unitario); !r) return r;
    if (auto r = validarImporte(n + "descuento", l.descuento); !r) return r;
  }
  return {};
}

}  // namespace tarvo::pos
