/*
 * Writes one cloud invoice into the local debts table, together with the order and credit payment
 * it belongs to, in a single transaction. The invoice's missing fields are filled in first, then
 * it is matched to an existing debt by cloud id or order id and updated or inserted. Failures of
 * the supporting statements are ignored, and an empty id tells the caller that no debt row is
 * known to stand.
 */
#include "closing/deudas/espejo.h"

#include "closing/deudas/abono_pendiente.h"
#include "closing/deudas/reglas_deudas.h"
#include "closing/deudas/sentencias_deudas.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "platform/aleatorio.h"
#include "platform/texto.h"

namespace tarvo::closing::deudas {

namespace {

constexpr const char* kNombrePorDefecto = "Cliente Crédito";

}  // namespace

std::string guardarFacturaDeudaLocal(App& app, FacturaDeuda f) {
  if (antesDelCorte(f.fecha_venta)) return {};
  // Settled before any statement runs, because pedido_id ties the order, the payment and the debt
  // together. A missing document is cut from it: "a1b2c3d4-99" gives "a1b2c3d4".
  f.pedido_id = recortar(f.pedido_id);
  if (f.pedido_id.empty()) f.pedido_id = f.factura_nube_id;
  if (f.numero_documento.empty()) f.numero_documento = documentoPorDefecto(f.pedido_id);
  const std::string nombre = f.nombre.empty() ? kNombrePorDefecto : f.nombre;

  auto db = app.db();
  if (!db) return {};
  auto tx = db->transaccion();
  if (!tx) return {};
  const int64_t pendientes = abonosPendientes(*tx, f.factura_nube_id, f.pedido_id);
  (void)tx->ejecutar(kUsuarioSistemaDeudas);
  (void)tx->ejecutar(kEspejoPedido, {f.pedido_id, f.sede_id, f.cliente_id, nombre, f.cedula, f.telefono, f.total, f.saldo,
                               f.fecha_venta, f.fecha_venta});
  (void)tx->ejecutar(kEspejoPagoImportado, {nuevoUUID(), f.pedido_id, f.total, f.fecha_venta, f.pedido_id});

  std::string id;
  const auto& nube = f.factura_nube_id;
  auto buscada = tx->consultarFila(kEspejoBuscar, {nube, nube, f.pedido_id, nube, nube},
                                   [&](const bd::Fila& fila) { id = fila.texto(0); });
  if (!buscada) {
    id.clear();  // unknown whether it exists: inserting could make a second one
  } else if (!id.empty()) {
    // Unsent payments are not in the cloud's balance yet, so writing that balance would undo them
    // here. The debt's id is still returned.
    if (pendientes == 0)
      (void)tx->ejecutar(kEspejoActualizar, {nube, nube, f.sede_id, f.numero_documento, f.cliente_id, f.cliente_id, f.cedula,
                                       f.cedula, f.telefono, f.telefono, f.fecha_venta, f.fecha_venta, nombre, f.saldo,
                                       f.total, f.total, id});
  } else {
    id = nuevoUUID();
    auto r = tx->ejecutar(kEspejoInsertar, {id, f.pedido_id, nube, f.sede_id, f.numero_documento, f.cliente_id, nombre,
                                      f.cedula, f.telefono, f.saldo, f.total, f.fecha_venta});
    // A failed insert must not hand out an id that no row carries.
    if (!r) id.clear();
  }
  if (!tx->confirmar()) return {};
  return id;
}

}  // namespace tarvo::closing::deudas
