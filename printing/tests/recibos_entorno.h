#pragma once
// A sale line for the receipt tests.
#include <string>

#include "pos/registros/item_carrito.h"

namespace tarvo::pruebas {

inline pos::ItemCarrito lineaVenta(std::string nombre, double cantidad, double precio, double descuento = 0) {
  pos::ItemCarrito i;
  i.nombre = std::move(nombre);
  i.cantidad = cantidad;
  i.precio_unitario = precio;
  i.descuento = descuento;
  return i;
}

}  // namespace tarvo::pruebas
