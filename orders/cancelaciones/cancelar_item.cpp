/*
 * Takes a quantity off one order line, or removes the line, and records who did it and why.
 * cancelarLineaPedido works inside one transaction: it finds the order and the line, deletes or
 * reduces, runs the total and audit statements, and commits. CancelarItemComanda wraps it and,
 * only after the commit, launches the account's mirror and emits the event, so neither follows a
 * change that was rolled back.
 */
#include "orders/cancelaciones/cancelar_item.h"

#include <chrono>
#include <optional>

#include "core/app/app.h"
#include "orders/cancelaciones/localizar_linea.h"
#include "orders/cancelaciones/sentencias_cancelar_item.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "orders/cuentas/marca_maquina.h"
#include "platform/aleatorio.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"

namespace tarvo::orders {

namespace {

// The line's own id wins when it is given and finds a row in this order. Otherwise the search goes
// on by product and name, so an outdated detalleId does not end the cancellation by itself.
std::optional<LineaCancelable> localizarLinea(bd::Transaccion& tx, const std::string& pedidoId,
                                              const std::string& detalleId, const std::string& productoId,
                                              const std::string& nombre) {
  if (!detalleId.empty()) {
    std::optional<LineaCancelable> l;
    (void)tx.consultarFila(kLineaPorId, {pedidoId, detalleId},
                           [&](const bd::Fila& f) { l = LineaCancelable{f.texto(0), f.real(1), f.texto(2)}; });
    if (l) return l;
  }
  return localizarLineaCancelable(tx, {pedidoId, productoId, nombre, productoId, nombre});
}

}  // namespace

Resultado<ItemCancelado> cancelarLineaPedido(App& app, std::string pedidoId, const std::string& detalleId,
                                             const std::string& productoId, const std::string& nombreProducto,
                                             double cantidad, const std::string& motivo, const std::string& usuario) {
  auto pool = pos::baseDatos(app);
  if (!pool) return fallo("base de datos no disponible", TipoError::Cerrado);
  // Trimmed before the check, so an id made of blanks is refused too. The trimmed id is the one
  // used in the statements and returned in the result.
  pedidoId = recortar(pedidoId);
  if (pedidoId.empty()) return fallo("pedido_id requerido", TipoError::Validacion);
  // A zero or negative quantity counts as one unit, so the subtraction below can never add to the
  // line.
  const double q = cantidad <= 0 ? 1 : cantidad;
  const std::string nombre = recortar(nombreProducto);

  auto tx = (*pool)->transaccion();
  if (!tx) return fallo(tx.error());

  // Nothing is written, not even the audit row, for a line that is not there.
  auto existe = tx->consultarFila(kPedidoCancelable, {pedidoId}, [](const bd::Fila&) {});
  if (!existe) return fallo(existe.error());
  if (!*existe) return fallo("pedido no encontrado: " + pedidoId, TipoError::NoEncontrado);
  const auto linea = localizarLinea(*tx, pedidoId, recortar(detalleId), productoId, nombre);
  if (!linea) {
    logf("[CancelarItemComanda] AVISO: Ítem no localizado en Detalles_Pedido para comanda {} (detalle: {}, prod: {}, "
         "nom: {})",
         pedidoId, detalleId, productoId, nombreProducto);
    // The message names the line by its name, or by its detail id when no name came. Returning
    // here leaves the transaction unconfirmed.
    return fallo("línea no encontrada: " + (nombre.empty() ? recortar(detalleId) : nombre), TipoError::NoEncontrado);
  }
  // Asking for all the line holds, or more, deletes it; less goes to the reducing statement. With
  // 2 on the line, q = 2 or 3 deletes and q = 1 reduces, so no line is left at zero or below.
  auto r = q >= linea->cantidad ? tx->ejecutar(kBorrarLineaCancelada, {linea->id})
                                : tx->ejecutar(kReducirLineaCancelada, {q, q, linea->id});
  if (!r) return fallo(r.error());  // the transaction rolls back

  (void)tx->ejecutar(kTotalTrasCancelar, {pedidoId, pedidoId});
  // Read in the same transaction and after the total's statement, so the caller gets the figure
  // about to be committed. It stays 0 if no row comes back.
  double total = 0;
  (void)tx->consultarFila(kLeerTotalCancelado, {pedidoId}, [&](const bd::Fila& f) { total = f.real(0); });

  // One name for both places: the audit text and the user column of the audit row.
  const std::string quien = usuario.empty() ? "Cajero" : usuario;
  const std::string articulo = linea->nombre;
  const std::string detalle = "Cancelación de Producto en Caja\nPedido: " + pedidoId + "\nUsuario: " + quien +
                              "\nMotivo: " + (motivo.empty() ? "Cancelado por el usuario" : motivo) +
                              "\nArtículo: " + cantidadSinDecimales(q) + "x " + articulo;
  (void)tx->ejecutar(kAuditoriaLocal, {nuevoUUID(), marcaMaquinaRFC3339(std::chrono::system_clock::now()), quien,
                                       "Cancelacion Producto POS", detalle, ""});

  // A failed commit returns an error and no ItemCancelado, which is what stops the wrapper from
  // announcing the change.
  if (auto r = tx->confirmar(); !r) return fallo(r.error());
  return ItemCancelado{pedidoId, linea->nombre, cantidadSinDecimales(q), total};
}

Resultado<void> CancelarItemComanda(App& app, std::string pedidoId, std::string detalleId, std::string productoId,
                                    std::string nombreProducto, double cantidad, std::string motivo,
                                    std::string usuario) {
  auto c = cancelarLineaPedido(app, std::move(pedidoId), detalleId, productoId, nombreProducto, cantidad, motivo,
                               usuario);
  if (!c) return fallo(c.error());
  // Uses the id from the result: it is the trimmed one, and the argument has been moved from by
  // now.
  lanzarEspejoCuenta(app, c->pedidoId);
  app.emitir("mesas_actualizadas", nullptr);
  logf("[CancelarItemComanda] Éxito: pedido {}, ítem {} ({}x) procesado. Nuevo total: {:.2f}", c->pedidoId,
       c->nombre, c->cantidad, c->total);
  return {};
}

}  // namespace tarvo::orders
