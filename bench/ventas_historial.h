#pragma once
// A sale as the history benchmarks store it: cashier u1, a total between 5
// and 44, two payments (cash dollars and Pago Móvil).
#include <fmt/format.h>

#include <string>

#include "core/base_datos/pool.h"

namespace tarvo::bench {

inline bool guardarVentaConDosPagos(bd::Transaccion& tx, int i, const std::string& fecha) {
  const std::string id = fmt::format("v{:06}", i);
  return tx.ejecutar("INSERT INTO Pedidos (id, usuario_id, total, tasa_bcv, tipo, estado, fecha_creacion, "
                     "fecha_cierre, nombre_eventual) VALUES (?, 'u1', ?, 36.5, 'venta', 'pagado', ?, ?, ?)",
                     {id, 5.0 + i % 40, fecha, fecha, fmt::format("Cliente {}", i % 300)}) &&
         tx.ejecutar("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (?, ?, 'Efectivo USD', 3)",
                     {id + "a", id}) &&
         tx.ejecutar("INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto) VALUES (?, ?, 'Pago Móvil', 2)",
                     {id + "b", id});
}

}  // namespace tarvo::bench
