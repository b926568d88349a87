#pragma once
// What the kitchen was sent and a new save of the account no longer holds.
#include <string>
#include <vector>

#include "core/base_datos/pool.h"
#include "pos/registros/item_carrito.h"

namespace tarvo::orders {

// A cancellation ticket waiting for the save's commit.
struct CancelacionPendiente {
  std::string pedidoId;
  std::vector<pos::ItemCarrito> lineas;  // comentario "CANCELADO", in the order first sent
  std::string mesa;
  std::string mesero;
};

// Runs inside the save's transaction, before the lines are rewritten.
// `estadoAlEmpezar` is the order's state when the save began: a finished or
// voided order announces nothing. The table is the stored name, else
// `nombre`. Any failed read gives nothing; it never fails the save.
CancelacionPendiente procesarCancelacionesComanda(bd::Transaccion& tx, const std::string& pedidoId,
                                                  const std::vector<pos::ItemCarrito>& lineas,
                                                  const std::string& nombre, const std::string& mesero,
                                                  const std::string& estadoAlEmpezar);

}  // namespace tarvo::orders
