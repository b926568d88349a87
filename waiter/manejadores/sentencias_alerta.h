#pragma once
// The statements of a payment at the table, one by one as it runs them.
#include <string_view>

namespace tarvo::waiter {

// The waiter's name stays the account's when it has one.
inline constexpr std::string_view kActualizarCuentaPagada =
    "UPDATE Pedidos SET estado_mesa = ?, total_pagado = ?, saldo_pendiente = ?, propina = ?, "
    "mesero_nombre = CASE WHEN TRIM(IFNULL(mesero_nombre, ''), ' ' || char(9, 10, 11, 12, 13)) <> '' "
    "THEN TRIM(mesero_nombre, ' ' || char(9, 10, 11, 12, 13)) WHEN ? <> '' THEN ? ELSE mesero_nombre END "
    "WHERE id = ?";
inline constexpr std::string_view kCerrarCuentaPagada =
    "UPDATE Pedidos SET estado = 'cobrado', "
    "fecha_cierre = CASE WHEN IFNULL(fecha_cierre, '') = '' THEN ? ELSE fecha_cierre END WHERE id = ?";
inline constexpr std::string_view kDeudaEnMesa =
    "INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, sede_id, numero_documento, cliente_id, nombre_eventual, "
    "monto_adeudado, total_original, fecha_venta, estado) VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, 'pendiente')";
// Once more without the proof, when the insert with it was refused.
inline constexpr std::string_view kPagoSinComprobante =
    "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia, cuenta_receptora_alias, "
    "verificado) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

}  // namespace tarvo::waiter
