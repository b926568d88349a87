#pragma once
// The statements of a finished sale, in the order it runs them; the
// benchmark steps the same texts through the bare C API.
#include <string_view>

namespace tarvo::pos {

inline constexpr std::string_view kAjustesVenta =
    "SELECT IFNULL(tasa_bcv_nube, 0), IFNULL(puntos_ajuste, 0), IFNULL(zona_horaria, '') FROM Configuracion_Local "
    "WHERE id = 1";

inline constexpr std::string_view kNombreCajero = "SELECT nombre FROM Usuarios WHERE id = ?";
inline constexpr std::string_view kAsegurarCajero =
    "INSERT INTO Usuarios (id, nombre, rol) VALUES (?, ?, 'cajero') ON CONFLICT(id) DO NOTHING";

// An existing order keeps its type, branch, cashier, table, note, table
// state, amount paid, shift and a non-empty opening date.
inline constexpr std::string_view kGuardarPedido =
    "INSERT INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, cliente_cedula, cliente_telefono, "
    "mesero_nombre, total, propina, tasa_bcv, descuento, tipo, estado, fecha_creacion, fecha_cierre) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'venta_rapida', 'cobrado', ?, ?) "
    "ON CONFLICT(id) DO UPDATE SET estado='cobrado', total=excluded.total, propina=excluded.propina, "
    "tasa_bcv=excluded.tasa_bcv, descuento=excluded.descuento, fecha_creacion=CASE WHEN "
    "IFNULL(Pedidos.fecha_creacion, '') = '' THEN excluded.fecha_creacion ELSE Pedidos.fecha_creacion END, "
    "fecha_cierre=excluded.fecha_cierre, cliente_id=excluded.cliente_id, nombre_eventual=excluded.nombre_eventual, "
    "cliente_cedula=excluded.cliente_cedula, cliente_telefono=excluded.cliente_telefono, "
    "mesero_nombre=excluded.mesero_nombre";

inline constexpr std::string_view kEraCuentaAbierta = "SELECT 1 FROM Pedidos WHERE id = ? AND estado = 'abierto'";

inline constexpr std::string_view kBorrarLineas = "DELETE FROM Detalles_Pedido WHERE pedido_id = ?";
inline constexpr std::string_view kBorrarPagos = "DELETE FROM Pagos_Pedido WHERE pedido_id = ?";
inline constexpr std::string_view kInsertarPago =
    "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia, cuenta_receptora_alias, "
    "comprobante_url, verificado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";

inline constexpr std::string_view kSaldoPedido = "UPDATE Pedidos SET saldo_pendiente = ? WHERE id = ?";
// One receivable per sale, found as the payment corrections find it.
inline constexpr std::string_view kBuscarCuenta =
    "SELECT id FROM Cuentas_Por_Cobrar WHERE (factura_nube_id != '' AND factura_nube_id = ?) OR pedido_id = ? "
    "LIMIT 1";
inline constexpr std::string_view kInsertarCuenta =
    "INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, sede_id, numero_documento, cliente_id, nombre_eventual, "
    "cliente_cedula, cliente_telefono, monto_adeudado, total_original, fecha_venta, estado) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pendiente')";
inline constexpr std::string_view kReabrirCuenta =
    "UPDATE Cuentas_Por_Cobrar SET monto_adeudado = ?, estado = 'pendiente' WHERE id = ?";
inline constexpr std::string_view kSaldarCuenta =
    "UPDATE Cuentas_Por_Cobrar SET monto_adeudado = 0, estado = 'pagado' WHERE id = ?";

}  // namespace tarvo::pos
