#pragma once
// The receivables statements, shared with the benchmarks that run them
// through the bare C API beside the mirror, the lists and the payments.
#include <string_view>

namespace tarvo::closing::deudas {

inline constexpr std::string_view kUsuarioSistemaDeudas =
    "INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('sistema', 'Sistema Nube', 'admin')";

// An order that exists (a sale made here, an earlier placeholder) keeps
// its row and takes only the cloud's total and balance.
inline constexpr std::string_view kEspejoPedido =
    "INSERT INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, cliente_cedula, cliente_telefono, "
    "total, saldo_pendiente, tipo, estado, fecha_creacion, fecha_cierre) "
    "VALUES (?, ?, 'sistema', ?, ?, ?, ?, ?, ?, 'venta_rapida', 'cobrado', ?, ?) "
    "ON CONFLICT(id) DO UPDATE SET total = excluded.total, saldo_pendiente = excluded.saldo_pendiente";

inline constexpr std::string_view kEspejoPagoImportado =
    "INSERT OR IGNORE INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, origen) "
    "SELECT ?, ?, 'Crédito', ?, ?, 'sync_nube' WHERE NOT EXISTS (SELECT 1 FROM Pagos_Pedido WHERE pedido_id = ?)";

// The cloud id's match wins over the order id's.
inline constexpr std::string_view kEspejoBuscar =
    "SELECT id FROM Cuentas_Por_Cobrar "
    "WHERE (? != '' AND IFNULL(factura_nube_id, '') = ?) OR pedido_id = ? "
    "ORDER BY CASE WHEN ? != '' AND IFNULL(factura_nube_id, '') = ? THEN 0 ELSE 1 END, rowid LIMIT 1";

inline constexpr std::string_view kEspejoActualizar =
    "UPDATE Cuentas_Por_Cobrar SET "
    "factura_nube_id = CASE WHEN ? != '' THEN ? ELSE factura_nube_id END, "
    "sede_id = ?, numero_documento = ?, "
    "cliente_id = CASE WHEN ? != '' THEN ? ELSE cliente_id END, "
    "cliente_cedula = CASE WHEN ? != '' THEN ? ELSE cliente_cedula END, "
    "cliente_telefono = CASE WHEN ? != '' THEN ? ELSE cliente_telefono END, "
    "fecha_venta = CASE WHEN ? != '' THEN ? ELSE fecha_venta END, "
    "nombre_eventual = ?, monto_adeudado = ?, "
    "total_original = CASE WHEN ? > 0 THEN ? ELSE total_original END, "
    "estado = 'pendiente' WHERE id = ?";

inline constexpr std::string_view kEspejoInsertar =
    "INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, factura_nube_id, sede_id, numero_documento, cliente_id, "
    "nombre_eventual, cliente_cedula, cliente_telefono, monto_adeudado, total_original, fecha_venta, estado) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pendiente')";

// Cloud ids are bound, never spliced, and their LIKE wildcards escaped, so
// a "%" in an id cannot widen the match.
inline constexpr std::string_view kContarAbonosPendientes =
    "SELECT COUNT(*) FROM Sync_Outbox WHERE entidad = 'abono_credito' AND IFNULL(estado, 'pendiente') != 'enviado' "
    "AND ((? != '' AND payload_json LIKE '%' || ? || '%' ESCAPE '\\') "
    "OR (? != '' AND payload_json LIKE '%' || ? || '%' ESCAPE '\\'))";

inline constexpr std::string_view kDeudasVinculadas =
    "SELECT id, IFNULL(factura_nube_id, ''), pedido_id FROM Cuentas_Por_Cobrar "
    "WHERE estado = 'pendiente' AND IFNULL(factura_nube_id, '') != '' "
    "AND (IFNULL(sede_id, '') = ? OR IFNULL(sede_id, '') = '') ORDER BY rowid";

// The branch is bound twice: a terminal without a real branch (? = '')
// sees every branch.
#define TARVO_DEUDAS_ABIERTAS_SIN_ORDEN \
    "SELECT c.id, c.pedido_id, IFNULL(c.factura_nube_id, ''), " \
    "CASE WHEN IFNULL(c.numero_documento, '') != '' THEN c.numero_documento ELSE substr(c.pedido_id, 1, 8) END, " \
    "CASE WHEN IFNULL(c.cliente_id, '') != '' THEN c.cliente_id ELSE IFNULL(p.cliente_id, '') END, " \
    "CASE WHEN IFNULL(c.nombre_eventual, '') != '' THEN c.nombre_eventual " \
    "ELSE IFNULL(p.nombre_eventual, 'Cliente Sin Nombre') END, " \
    "CASE WHEN IFNULL(c.cliente_cedula, '') != '' THEN c.cliente_cedula ELSE IFNULL(p.cliente_cedula, '') END, " \
    "CASE WHEN IFNULL(c.cliente_telefono, '') != '' THEN c.cliente_telefono ELSE IFNULL(p.cliente_telefono, '') END, " \
    "c.monto_adeudado, " \
    "CASE WHEN IFNULL(c.total_original, 0) > 0 THEN c.total_original ELSE IFNULL(p.total, c.monto_adeudado) END, " \
    "COALESCE(NULLIF(c.fecha_venta, ''), NULLIF(p.fecha_cierre, ''), p.fecha_creacion, ''), " \
    "COALESCE(NULLIF(c.fecha_venta, ''), p.fecha_creacion, '') AS orden " \
    "FROM Cuentas_Por_Cobrar c LEFT JOIN Pedidos p ON p.id = c.pedido_id " \
    "WHERE c.estado = 'pendiente' AND c.monto_adeudado > 0.009 " \
    "AND (IFNULL(c.fecha_venta, '') = '' OR c.fecha_venta >= '2026-10-01') " \
    "AND (? = '' OR (CASE WHEN IFNULL(c.sede_id, '') != '' THEN c.sede_id ELSE IFNULL(p.sede_id, '') END) IN (?, '')) "
inline constexpr std::string_view kDeudasAbiertas =
    TARVO_DEUDAS_ABIERTAS_SIN_ORDEN "ORDER BY orden DESC, c.rowid DESC";
// One customer's (by the debt's, else the order's customer id): the rows
// of every other debtor are never read. The candidates come by index (the
// debt's customer, a debt without one, the customer's orders); the exact
// test stays.
inline constexpr std::string_view kDeudasAbiertasDeCliente =
    TARVO_DEUDAS_ABIERTAS_SIN_ORDEN
    "AND (CASE WHEN IFNULL(c.cliente_id, '') != '' THEN c.cliente_id ELSE IFNULL(p.cliente_id, '') END) = ?3 "
    "AND c.rowid IN (SELECT rowid FROM Cuentas_Por_Cobrar WHERE cliente_id = ?3 "
    "UNION ALL SELECT rowid FROM Cuentas_Por_Cobrar WHERE cliente_id IS NULL AND ?3 = '' "
    "UNION ALL SELECT d.rowid FROM Pedidos o JOIN Cuentas_Por_Cobrar d ON d.pedido_id = o.id WHERE o.cliente_id = ?3) "
    "ORDER BY orden DESC, c.rowid DESC";
#undef TARVO_DEUDAS_ABIERTAS_SIN_ORDEN

// The id may be the debt's, its order's or its cloud invoice's; the debt's
// own id wins, then a pending debt of the order.
inline constexpr std::string_view kLeerDeuda =
    "SELECT c.id, c.pedido_id, IFNULL(c.factura_nube_id, ''), "
    "CASE WHEN IFNULL(c.numero_documento, '') != '' THEN c.numero_documento ELSE substr(c.pedido_id, 1, 8) END, "
    "CASE WHEN IFNULL(c.cliente_id, '') != '' THEN c.cliente_id ELSE IFNULL(p.cliente_id, '') END, "
    "CASE WHEN IFNULL(c.nombre_eventual, '') != '' THEN c.nombre_eventual ELSE IFNULL(p.nombre_eventual, 'Cliente') END, "
    "CASE WHEN IFNULL(c.cliente_cedula, '') != '' THEN c.cliente_cedula ELSE IFNULL(p.cliente_cedula, '') END, "
    "CASE WHEN IFNULL(c.cliente_telefono, '') != '' THEN c.cliente_telefono ELSE IFNULL(p.cliente_telefono, '') END, "
    "c.monto_adeudado, "
    "CASE WHEN IFNULL(c.total_original, 0) > 0 THEN c.total_original ELSE IFNULL(p.total, c.monto_adeudado) END, "
    "CASE WHEN IFNULL(c.sede_id, '') != '' THEN c.sede_id ELSE IFNULL(p.sede_id, '') END "
    "FROM Cuentas_Por_Cobrar c LEFT JOIN Pedidos p ON p.id = c.pedido_id "
    "WHERE c.id = ? OR c.pedido_id = ? OR (IFNULL(c.factura_nube_id, '') != '' AND c.factura_nube_id = ?) "
    "ORDER BY CASE WHEN c.id = ? THEN 0 WHEN c.pedido_id = ? THEN 1 ELSE 2 END, "
    "CASE WHEN c.estado = 'pendiente' THEN 0 ELSE 1 END, c.rowid LIMIT 1";

inline constexpr std::string_view kPedidoDeAbono =
    "INSERT OR IGNORE INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, cliente_cedula, "
    "cliente_telefono, total, tipo, estado, fecha_creacion, fecha_cierre) "
    "VALUES (?, ?, 'sistema', ?, ?, ?, ?, ?, 'venta_rapida', 'cobrado', ?, ?)";

inline constexpr std::string_view kAbonarDeuda =
    "UPDATE Cuentas_Por_Cobrar SET monto_adeudado = ?, estado = ?, sede_id = ? WHERE id = ?";

inline constexpr std::string_view kPagoAbono =
    "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, referencia, origen) "
    "VALUES (?, ?, ?, ?, ?, ?, 'abono_local')";

}  // namespace tarvo::closing::deudas
