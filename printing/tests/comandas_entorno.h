#pragma once
// What the kitchen-ticket tests build their orders from.
#include <string>

#include "pos/registros/item_carrito.h"

namespace tarvo::pruebas {

inline pos::ItemCarrito lineaComanda(std::string nombre, double cantidad, std::string comentario = "",
                                     double precio = 0) {
  pos::ItemCarrito i;
  i.nombre = std::move(nombre);
  i.cantidad = cantidad;
  i.comentario = std::move(comentario);
  i.precio_unitario = precio;
  return i;
}

}  // namespace tarvo::pruebas
