#include "closing/deudas/espejo.h"

#include "closing/deudas/abono_pendiente.h"
#include "closing/deudas/reglas_deudas.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "platform/aleatorio.h"
#include "platform/texto.h"

namespace tarvo::deudas {

namespace {

constexpr std::string_view kUsuarioSistema =
    "INSERT OR IGNORE INTO Usuarios (id, nombre, rol) VALUES ('sistema', 'Sistema Nube', 'admin')";
// An order that exists (a sale made here, an earlier placeholder) keeps
// its row and takes only the cloud's total and balance.
constexpr std::string_view kPedido =
    "INSERT INTO Pedidos (id, sede_id, usuario_id, cliente_id, nombre_eventual, cliente_cedula, cliente_telefono, "
    "total, saldo_pendiente, tipo, estado, fecha_creacion, fecha_cierre) "
    "VALUES (?, ?, 'sistema', ?, ?, ?, ?, ?, ?, 'venta_rapida', 'cobrado', ?, ?) "
    "ON CONFLICT(id) DO UPDATE SET total = excluded.total, saldo_pendiente = excluded.saldo_pendiente";
constexpr std::string_view kPagoImportado =
    "INSERT OR IGNORE INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago, origen) "
    "SELECT ?, ?, 'Crédito', ?, ?, 'sync_nube' WHERE NOT EXISTS (SELECT 1 FROM Pagos_Pedido WHERE pedido_id = ?)";
// The cloud id's match wins over the order id's.
constexpr std::string_view kBuscar =
    "SELECT id FROM Cuentas_Por_Cobrar "
    "WHERE (? != '' AND IFNULL(factura_nube_id, '') = ?) OR pedido_id = ? "
    "ORDER BY CASE WHEN ? != '' AND IFNULL(factura_nube_id, '') = ? THEN 0 ELSE 1 END, rowid LIMIT 1";
constexpr std::string_view kActualizar =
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
constexpr std::string_view kInsertar =
    "INSERT INTO Cuentas_Por_Cobrar (id, pedido_id, factura_nube_id, sede_id, numero_documento, cliente_id, "
    "nombre_eventual, cliente_cedula, cliente_telefono, monto_adeudado, total_original, fecha_venta, estado) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pendiente')";

constexpr const char* kNombrePorDefecto = "Cliente Crédito";

}  // namespace

std::string guardarFacturaDeudaLocal(App& app, FacturaDeuda f) {
  if (antesDelCorte(f.fecha_venta)) return {};
  f.pedido_id = recortar(f.pedido_id);
  if (f.pedido_id.empty()) f.pedido_id = f.factura_nube_id;
  if (f.numero_documento.empty()) f.numero_documento = documentoPorDefecto(f.pedido_id);
  const std::string nombre = f.nombre.empty() ? kNombrePorDefecto : f.nombre;

  auto db = app.db();
  if (!db) return {};
  auto tx = db->transaccion();
  if (!tx) return {};
  const int64_t pendientes = abonosPendientes(*tx, f.factura_nube_id, f.pedido_id);
  (void)tx->ejecutar(kUsuarioSistema);
  (void)tx->ejecutar(kPedido, {f.pedido_id, f.sede_id, f.cliente_id, nombre, f.cedula, f.telefono, f.total, f.saldo,
                               f.fecha_venta, f.fecha_venta});
  (void)tx->ejecutar(kPagoImportado, {nuevoUUID(), f.pedido_id, f.total, f.fecha_venta, f.pedido_id});

  std::string id;
  const auto& nube = f.factura_nube_id;
  auto buscada = tx->consultarFila(kBuscar, {nube, nube, f.pedido_id, nube, nube},
                                   [&](const bd::Fila& fila) { id = fila.texto(0); });
  if (!buscada) {
    id.clear();  // unknown whether it exists: inserting could make a second one
  } else if (!id.empty()) {
    if (pendientes == 0)
      (void)tx->ejecutar(kActualizar, {nube, nube, f.sede_id, f.numero_documento, f.cliente_id, f.cliente_id, f.cedula,
                                       f.cedula, f.telefono, f.telefono, f.fecha_venta, f.fecha_venta, nombre, f.saldo,
                                       f.total, f.total, id});
  } else {
    id = nuevoUUID();
    auto r = tx->ejecutar(kInsertar, {id, f.pedido_id, nube, f.sede_id, f.numero_documento, f.cliente_id, nombre,
                                      f.cedula, f.telefono, f.saldo, f.total, f.fecha_venta});
    if (!r) id.clear();
  }
  if (!tx->confirmar()) return {};
  return id;
}

}  // namespace tarvo::deudas
