#pragma once
// The reads of the cancellation detection; the benchmark steps the same
// texts through the bare C API.
#include <string_view>

namespace tarvo::orders {

inline constexpr std::string_view kNombreCuenta = "SELECT IFNULL(nombre_eventual, '') FROM Pedidos WHERE id = ?";

inline constexpr std::string_view kLineasEnviadas = R"(SELECT d.producto_id, d.cantidad,
  COALESCE(NULLIF(TRIM(IFNULL(d.nombre_producto, '')), ''),
           (SELECT NULLIF(TRIM(IFNULL(p.nombre, '')), '') FROM Productos p WHERE p.id = d.producto_id),
           d.producto_id)
FROM Detalles_Pedido d
WHERE d.pedido_id = ? AND CAST(IFNULL(d.impreso_cocina, 0) AS INTEGER) > 0
ORDER BY d.rowid)";

}  // namespace tarvo::orders
