/*
 * Holds the SQL that voids an order, finds and writes a cloud sale's order, then reconciles its
 * payments and lines row by row. Parameters and result columns go by position, so a reordering
 * here must be matched where they are bound and read. A filter with three ids matches the local
 * key or the cloud id; the cloud id is bound twice, the second time to switch its half off when
 * empty.
 */
#pragma once
// The statements that bring the cloud's sales into the local orders, shared
// with the benchmark that runs them through the bare C API beside the step.

namespace tarvo::sync::bajada {

inline constexpr const char* kVentaNubeAnular = "UPDATE Pedidos SET estado = 'anulado' WHERE id = ?";
// The aggregates give one row even when no order matches: count 0 and empty strings. The last
// column falls back to the creation date where the closing date is null or empty.
inline constexpr const char* kVentaNubeBuscar =
    "SELECT COUNT(*), IFNULL(MAX(estado), ''), IFNULL(MAX(cierre_turno_id), ''), "
    "IFNULL(MAX(COALESCE(NULLIF(fecha_cierre, ''), fecha_creacion)), '') FROM Pedidos "
    "WHERE id = ? OR (id = ? AND ? != '')";
inline constexpr const char* kVentaNubeInsertarPedido =
    "INSERT OR IGNORE INTO Pedidos (id, sede_id, usuario_id, total, descuento, propina, tipo, estado, estado_mesa, "
    "fecha_creacion, fecha_cierre) VALUES (?, ?, 'sistema', ?, ?, ?, 'venta_rapida', 'cobrado', 'PAGADA_EN_MESA', ?, ?)";
// A closing date already there stays; the bound one only fills a null or empty one.
inline constexpr const char* kVentaNubeActualizarPedido =
    "UPDATE Pedidos SET total = ?, descuento = ?, propina = ?, estado = 'cobrado', "
    "estado_mesa = CASE WHEN tipo = 'mesa' THEN 'PAGADA_EN_MESA' ELSE estado_mesa END, "
    "fecha_cierre = COALESCE(NULLIF(fecha_cierre, ''), ?) WHERE id = ? OR (id = ? AND ? != '')";
// Rowid order settles ties: of two equal payments, the cloud's first takes the lower rowid.
inline constexpr const char* kVentaNubePagosLocales =
    "SELECT id, IFNULL(fecha_pago, ''), IFNULL(origen, 'venta_local'), IFNULL(cierre_turno_id, ''), "
    "IFNULL(tipo_pago, ''), IFNULL(monto, 0), IFNULL(referencia, ''), IFNULL(cuenta_receptora_alias, ''), "
    "IFNULL(comprobante_url, ''), IFNULL(verificado, 0) "
    "FROM Pagos_Pedido WHERE pedido_id = ? OR (pedido_id = ? AND ? != '') ORDER BY rowid";
// Date, origin and closing are left out, so the till's values survive the update.
inline constexpr const char* kVentaNubeActualizarPago =
    "UPDATE Pagos_Pedido SET tipo_pago = ?, monto = ?, referencia = ?, cuenta_receptora_alias = ?, "
    "comprobante_url = ?, verificado = ? WHERE id = ?";
inline constexpr const char* kVentaNubeBorrarPago = "DELETE FROM Pagos_Pedido WHERE id = ?";
inline constexpr const char* kVentaNubeInsertarPago =
    "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, referencia, cuenta_receptora_alias, comprobante_url, "
    "verificado, fecha_pago, origen, cierre_turno_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
inline constexpr const char* kVentaNubeBorrarLineas =
    "DELETE FROM Detalles_Pedido WHERE pedido_id = ? OR (pedido_id = ? AND ? != '')";
inline constexpr const char* kVentaNubeLineasLocales =
    "SELECT id, IFNULL(producto_id, ''), IFNULL(nombre_producto, ''), IFNULL(cantidad, 0), "
    "IFNULL(precio_unitario, 0), IFNULL(descuento, 0) "
    "FROM Detalles_Pedido WHERE pedido_id = ? OR (pedido_id = ? AND ? != '') ORDER BY rowid";
inline constexpr const char* kVentaNubeBorrarLinea = "DELETE FROM Detalles_Pedido WHERE id = ?";
inline constexpr const char* kVentaNubeActualizarLinea =
    "UPDATE Detalles_Pedido SET producto_id = ?, nombre_producto = ?, cantidad = ?, precio_unitario = ?, "
    "descuento = ? WHERE id = ?";
// A line from the cloud goes in already marked as printed for the kitchen.
inline constexpr const char* kVentaNubeInsertarLinea =
    "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, descuento, "
    "impreso_cocina) VALUES (?, ?, ?, ?, ?, ?, ?, 1)";

}  // namespace tarvo::sync::bajada
