#pragma once
// Finding the stored line a cancellation names, shared by the cashier's and
// the waiters' cancellations: by product or whole name, else by the name
// before its "(", else (for a 2x1 or cocktail request) the promotion line.
#include <optional>
#include <string>

#include "core/base_datos/pool.h"

namespace tarvo::orders {

struct LineaCancelable {
  std::string id;
  double cantidad = 0;
  std::string nombre;  // the stored name, else its product id
};

struct BusquedaLinea {
  std::string pedidoId;
  std::string productoId, nombre;            // compared whole; an empty one matches nothing
  std::string productoPedido, nombrePedido;  // as asked: for the base name and the promotion
};

// The first line found; runs on the caller's connection (inside its
// transaction when it has one).
std::optional<LineaCancelable> localizarLineaCancelable(bd::Enlace& c, const BusquedaLinea& b);

// A quantity as the cancellation texts print it: printf's "%.0f".
std::string cantidadSinDecimales(double q);

}  // namespace tarvo::orders
