/*
 * SQL for reading a sale and its payments, writing the corrected ones with their figures,
 * receivable and audit row, and clearing superseded outbox rows. Values are bound and read by
 * position, so a change in the order of columns must be matched where the statement is run. The
 * statements from kCifrasPedido on deal with a change of method, which leaves the amounts alone.
 */
#pragma once
// The statements of the payment corrections, in the order they run.
#include <string_view>

// The receivable is found, reopened and settled as a finished sale does it.
#include "pos/venta/sentencias_venta.h"

namespace tarvo::pos {

// An empty fecha_cierre is turned into null so that the creation date takes over; with neither
// date the column is ''.
inline constexpr std::string_view kLeerPedidoCorreccion =
    "SELECT IFNULL(total, 0), IFNULL(propina, 0), IFNULL(sede_id, ''), IFNULL(cliente_id, ''), "
    "IFNULL(nombre_eventual, ''), IFNULL(cliente_cedula, ''), IFNULL(cliente_telefono, ''), "
    "COALESCE(NULLIF(fecha_cierre, ''), IFNULL(fecha_creacion, '')), IFNULL(cierre_turno_id, '') "
    "FROM Pedidos WHERE id = ?";
// Reads the fields that kInsertarPagoCorreccion writes, so a payment's bank data, date, shift and
// origin can be carried over when the rows are replaced. A null origin reads as 'venta_local'.
inline constexpr std::string_view kPagosAntes =
    "SELECT tipo_pago, monto, id, IFNULL(referencia, ''), IFNULL(cuenta_receptora_alias, ''), "
    "IFNULL(comprobante_url, ''), IFNULL(verificado, 0), IFNULL(fecha_pago, ''), IFNULL(cierre_turno_id, ''), "
    "IFNULL(origen, 'venta_local') FROM Pagos_Pedido WHERE pedido_id = ?";

// The total is not among the columns set: a correction changes how the sale was paid, not what it
// came to.
inline constexpr std::string_view kActualizarPedidoCorreccion =
    "UPDATE Pedidos SET propina = ?, total_pagado = ?, saldo_pendiente = ? WHERE id = ?";
inline constexpr std::string_view kInsertarPagoCorreccion =
    "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia, cuenta_receptora_alias, "
    "comprobante_url, verificado, cierre_turno_id, origen) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Twelve values are bound for thirteen columns, as the state is fixed.
inline constexpr std::string_view kAbrirCuentaCorreccion =
    "INSERT INTO Cuentas_Por_Cobrar "
    "(id, pedido_id, factura_nube_id, sede_id, numero_documento, cliente_id, nombre_eventual, cliente_cedula, "
    "cliente_telefono, monto_adeudado, total_original, fecha_venta, estado)"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pendiente')";

// The sale's earlier corrections not yet sent, in any state a revival
// brings back; a row that only patches the invoice's figures stays.
inline constexpr std::string_view kSuperarCorreccionEnCola =
    "DELETE FROM Sync_Outbox WHERE entidad = ? AND operacion = 'UPDATE' AND "
    "estado IN ('pendiente', 'fallido', 'cuarentena') AND json_valid(payload_json) AND "
    "json_type(payload_json, '$.pagos') = 'array'";

// Holds two people, the user and the approving manager, so both can be traced.
inline constexpr std::string_view kAuditarCorreccion =
    "INSERT INTO Auditoria_Local (id, fecha, usuario_id, accion, detalle, gerente_aprobador_id) VALUES (?, ?, ?, "
    "'Edición Métodos y Montos de Pago', ?, ?)";

inline constexpr std::string_view kCifrasPedido =
    "SELECT IFNULL(propina, 0), IFNULL(saldo_pendiente, 0) FROM Pedidos WHERE id = ?";
// Both ids must match, so a payment of another sale gives no row.
inline constexpr std::string_view kMetodoDePago =
    "SELECT IFNULL(tipo_pago, '') FROM Pagos_Pedido WHERE id = ? AND pedido_id = ?";
// There is no ORDER BY, so when a sale's payments differ in method, which one is given is not
// defined.
inline constexpr std::string_view kMetodoDePrimerPago =
    "SELECT IFNULL(tipo_pago, '') FROM Pagos_Pedido WHERE pedido_id = ? LIMIT 1";
// The sale is not checked here; kMetodoDePago is the statement that ties the payment to it.
inline constexpr std::string_view kCambiarMetodoPago = "UPDATE Pagos_Pedido SET tipo_pago = ? WHERE id = ?";
// Amounts and row count stay: a sale paid in two parts still has two payments, now with the same
// method.
inline constexpr std::string_view kCambiarMetodoPagos = "UPDATE Pagos_Pedido SET tipo_pago = ? WHERE pedido_id = ?";
inline constexpr std::string_view kAuditarCambioMetodo =
    "INSERT INTO Auditoria_Local (id, fecha, usuario_id, accion, detalle, gerente_aprobador_id) VALUES (?, ?, ?, "
    "'Cambio Metodo de Pago', ?, ?)";

}  // namespace tarvo::pos
