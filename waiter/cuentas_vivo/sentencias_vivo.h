/*
 * SQL that reads an open account, its lines and its payments from the local tables, and lists the
 * accounts opened in the last day. NULLs are replaced inside the queries.
 */
#pragma once
// The local reads of the live rows, named so the benchmarks step the same text.
#include <string_view>

namespace tarvo::waiter {

// A NULL balance counts as the whole total, while a stored 0 stays 0. An order that is no longer
// "abierto" gives no row.
inline constexpr std::string_view kLeerPedido =
    "SELECT IFNULL(sede_id, ''), IFNULL(nombre_eventual, ''), IFNULL(mesa_identificador, ''), "
    "IFNULL(mesero_nombre, ''), IFNULL(cliente_cedula, ''), IFNULL(cliente_telefono, ''), IFNULL(total, 0), "
    "IFNULL(fecha_creacion, ''), IFNULL(estado_mesa, ''), IFNULL(total_pagado, 0), "
    "IFNULL(saldo_pendiente, IFNULL(total, 0)), IFNULL(propina, 0) FROM Pedidos WHERE id = ? AND estado = 'abierto'";

// The name saved on the line wins over the product's current one, and the id is the last resort.
// The LEFT JOIN keeps lines whose product is gone.
inline constexpr std::string_view kLeerLineas =
    "SELECT IFNULL(d.producto_id, ''), COALESCE(NULLIF(d.nombre_producto, ''), NULLIF(p.nombre, ''), "
    "IFNULL(d.producto_id, '')), IFNULL(d.cantidad, 0), IFNULL(d.precio_unitario, 0), IFNULL(d.descuento, 0), "
    "IFNULL(d.notas, '') FROM Detalles_Pedido d LEFT JOIN Productos p ON p.id = d.producto_id WHERE d.pedido_id = ? "
    "ORDER BY d.rowid";

// rowid settles equal dates, so the last payment, where filaCuentaVivo puts the tip, does not
// change between reads.
inline constexpr std::string_view kLeerPagos =
    "SELECT IFNULL(tipo_pago, ''), IFNULL(monto, 0), IFNULL(referencia, ''), IFNULL(cuenta_receptora_alias, ''), "
    "IFNULL(comprobante_url, ''), IFNULL(verificado, 0), IFNULL(fecha_pago, '') FROM Pagos_Pedido WHERE pedido_id = ? "
    "ORDER BY fecha_pago ASC, rowid";

// An order without a date counts as opened now and is included.
inline constexpr std::string_view kAbiertasRecientes =
    "SELECT id FROM Pedidos WHERE estado = 'abierto' AND "
    "datetime(COALESCE(NULLIF(fecha_creacion, ''), datetime('now'))) >= datetime('now', '-24 hours')";

}  // namespace tarvo::waiter
