/*
 * Writes one order line with at most two INSERTs on the caller's transaction: the full column set,
 * then the shorter one if that fails. The round comes from the `ronda` argument, not from
 * `item.ronda`, and goes into impreso_cocina, where the line reader finds it again. Commit and
 * rollback stay with the caller.
 */
#include "pos/resolucion/insertar_detalle.h"

#include "platform/aleatorio.h"

namespace tarvo::pos {

namespace {

constexpr std::string_view kInsertarCompleto =
    "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario, descuento, "
    "impreso_cocina, notas) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kInsertarReducido =
    "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, cantidad, precio_unitario, impreso_cocina, notas) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)";

}  // namespace

Resultado<void> insertarDetallePedidoTx(bd::Transaccion& tx, std::string lineaId, const std::string& pedidoId,
                                        int64_t ronda, const ItemCarrito& item) {
  if (lineaId.empty()) lineaId = nuevoUUID();
  // SQLite undoes only the failed statement: the transaction goes on.
  auto completo = tx.ejecutar(kInsertarCompleto, {lineaId, pedidoId, item.producto_id, item.nombre, item.cantidad,
                                                  item.precio_unitario, item.descuento, ronda, item.comentario});
  if (completo) return {};
  // Every failure of the full form leads here, whatever its cause, and the same line id is bound
  // again.
  auto reducido = tx.ejecutar(kInsertarReducido, {lineaId, pedidoId, item.producto_id, item.cantidad,
                                                  item.precio_unitario, ronda, item.comentario});
  if (reducido) return {};
  Error e = reducido.error();
  // Two different causes are joined with "; ", while equal texts appear once.
  if (completo.error().mensaje != e.mensaje) e.mensaje = completo.error().mensaje + "; " + e.mensaje;
  return fallo(e.envolver("error guardando línea " + item.producto_id + " del pedido " + pedidoId));
}

}  // namespace tarvo::pos
