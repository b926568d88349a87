/*
 * SQL for taking a line, or part of it, out of a stored order. The searches share one SELECT and
 * differ only in their last condition; the lowest rowid wins when several lines match. The total
 * is recomputed from the rows that remain, so it has to run after the delete or the reduction and
 * before the total is read back.
 */
#pragma once
#include <string_view>

namespace tarvo::orders {

#define TARVO_LINEA_CANCELABLE                                                                              \
  "SELECT id, IFNULL(cantidad, 0), CASE WHEN IFNULL(nombre_producto, '') <> '' THEN nombre_producto ELSE " \
  "producto_id END, producto_id, IFNULL(impreso_cocina, 0), IFNULL(descuento, 0) FROM Detalles_Pedido "   \
  "WHERE pedido_id = ? AND "

inline constexpr std::string_view kPedidoCancelable = "SELECT 1 FROM Pedidos WHERE id = ?";
inline constexpr std::string_view kLineaPorId = TARVO_LINEA_CANCELABLE "id = ? ORDER BY rowid LIMIT 1";
inline constexpr std::string_view kLineaPorProducto = TARVO_LINEA_CANCELABLE
    "((? <> '' AND producto_id = ?) OR (? <> '' AND LOWER(TRIM(IFNULL(nombre_producto, ''))) = LOWER(?))) "
    "ORDER BY rowid LIMIT 1";
// The asked-for prefix arrives escaped: its "%" and "_" match only themselves.
inline constexpr std::string_view kLineaPorPrefijo = TARVO_LINEA_CANCELABLE
    "nombre_producto LIKE ? || '%' ESCAPE '\\' ORDER BY rowid LIMIT 1";
// The inner "%" of 'promo c%cteles%' accepts both "cocteles" and "cócteles". The configured
// promotion id is bound twice, and an empty one matches nothing.
inline constexpr std::string_view kLineaPromo = TARVO_LINEA_CANCELABLE
    "(LOWER(IFNULL(nombre_producto, '')) LIKE '%2x1%' OR LOWER(producto_id) LIKE '%2x1%' "
    "OR (? <> '' AND producto_id = ?) OR LOWER(IFNULL(nombre_producto, '')) LIKE 'promo c%cteles%') "
    "ORDER BY rowid LIMIT 1";

#undef TARVO_LINEA_CANCELABLE

inline constexpr std::string_view kPromo2x1 =
    "SELECT IFNULL(promo_2x1_producto_id, '') FROM Configuracion_Local WHERE id = 1";
inline constexpr std::string_view kBorrarLineaCancelada = "DELETE FROM Detalles_Pedido WHERE id = ?";
// The right-hand side reads the old quantity.
inline constexpr std::string_view kReducirLineaCancelada =
    "UPDATE Detalles_Pedido SET cantidad = cantidad - ?, descuento = CASE WHEN cantidad <= 0 THEN 0 "
    "ELSE IFNULL(descuento, 0) * (cantidad - ?) / cantidad END WHERE id = ?";
// Takes the order id twice. A discount above the line's price counts as 0 and not as a negative: 2
// x 50 with 120 off adds 0. With no lines left the SUM is NULL, which IFNULL turns into 0.
inline constexpr std::string_view kTotalTrasCancelar =
    "UPDATE Pedidos SET total = (SELECT IFNULL(SUM(MAX(0, cantidad * precio_unitario - IFNULL(descuento, 0))), 0) "
    "FROM Detalles_Pedido WHERE pedido_id = ?) WHERE id = ?";
inline constexpr std::string_view kLeerTotalCancelado = "SELECT IFNULL(total, 0) FROM Pedidos WHERE id = ?";
inline constexpr std::string_view kAuditoriaLocal =
    "INSERT INTO Auditoria_Local (id, fecha, usuario_id, accion, detalle, gerente_aprobador_id) "
    "VALUES (?, ?, ?, ?, ?, ?)";

}  // namespace tarvo::orders
