#pragma once
// The statements of an open-account save, in the order it runs them; the
// benchmark steps the same texts through the bare C API.
#include <string_view>

namespace tarvo::orders {

inline constexpr std::string_view kAjustesCuenta =
    "SELECT IFNULL(empresa_id, ''), IFNULL(zona_horaria, '') FROM Configuracion_Local WHERE id = 1";

inline constexpr std::string_view kNombreCajeroCuenta = "SELECT nombre FROM Usuarios WHERE id = ?";
inline constexpr std::string_view kAsegurarCajeroCuenta =
    "INSERT INTO Usuarios (id, nombre, rol) VALUES (?, ?, 'cajero') ON CONFLICT(id) DO NOTHING";

// The column is declared BOOLEAN but holds the round.
inline constexpr std::string_view kUltimaRonda =
    "SELECT IFNULL(MAX(CAST(IFNULL(impreso_cocina, 0) AS INTEGER)), 0) FROM Detalles_Pedido WHERE pedido_id = ?";

inline constexpr std::string_view kCuentaGuardada =
    "SELECT IFNULL(total_pagado, 0), IFNULL(propina, 0), IFNULL(estado, ''), IFNULL(mesero_nombre, '') "
    "FROM Pedidos WHERE id = ?";

// Never INSERT OR REPLACE: that deletes the row, and with it the lines, the
// waiter's payments and the receivable's reference. Branch, cashier, type,
// amount paid and creation stay as first stored; a paid table keeps its
// state and closing date.
inline constexpr std::string_view kGuardarCuenta =
    "INSERT INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, cliente_cedula, cliente_telefono, "
    "mesero_nombre, total, propina, total_pagado, saldo_pendiente, estado_mesa, tipo, estado, fecha_creacion) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 'mesa', 'abierto', ?) "
    "ON CONFLICT(id) DO UPDATE SET total=excluded.total, propina=excluded.propina, "
    "saldo_pendiente=excluded.saldo_pendiente, estado_mesa=excluded.estado_mesa, "
    "estado=CASE WHEN excluded.estado_mesa='PAGADA_EN_MESA' THEN Pedidos.estado ELSE 'abierto' END, "
    "fecha_cierre=CASE WHEN excluded.estado_mesa='PAGADA_EN_MESA' THEN Pedidos.fecha_cierre ELSE NULL END, "
    "nombre_eventual=CASE WHEN excluded.nombre_eventual!='' THEN excluded.nombre_eventual "
    "ELSE Pedidos.nombre_eventual END, "
    "cliente_cedula=CASE WHEN excluded.cliente_cedula!='' THEN excluded.cliente_cedula "
    "ELSE Pedidos.cliente_cedula END, "
    "cliente_telefono=CASE WHEN excluded.cliente_telefono!='' THEN excluded.cliente_telefono "
    "ELSE Pedidos.cliente_telefono END, "
    "cliente_id=CASE WHEN excluded.cliente_id!='' THEN excluded.cliente_id ELSE Pedidos.cliente_id END, "
    "mesero_nombre=excluded.mesero_nombre";

inline constexpr std::string_view kBorrarLineasCuenta = "DELETE FROM Detalles_Pedido WHERE pedido_id = ?";

}  // namespace tarvo::orders
