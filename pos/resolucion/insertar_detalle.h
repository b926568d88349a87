#pragma once
#include <cstdint>
#include <string>

#include "core/base_datos/pool.h"
#include "pos/registros/item_carrito.h"
#include "platform/resultado.h"

namespace tarvo::pos {

// Stores one order line inside the caller's transaction: product, name,
// quantity, unit price, discount, kitchen round (0: not sent yet) and the
// comment as its notes. A table of the oldest shape, without name and
// discount, still receives the line through the reduced column set. An
// empty line id gets a new UUID. Fails only when neither form could store
// the line, so a sale is never committed without its lines.
Resultado<void> insertarDetallePedidoTx(bd::Transaccion& tx, std::string lineaId, const std::string& pedidoId,
                                        int64_t ronda, const ItemCarrito& item);

}  // namespace tarvo::pos
