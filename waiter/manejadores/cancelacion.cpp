/*
 * Takes items off a table's open account in one transaction, then prints the cancellation and
 * acknowledges the request. Checks that touch no order come first: an open account must exist and
 * every quantity must be valid. The claim on the request, the line changes, the total, the audit
 * row and the kitchen job then share one commit. The ticket, the account's mirror, the screen
 * event and the cloud acknowledgement wait for that commit, so a failed one sets none of them off.
 */
#include "waiter/manejadores/cancelacion.h"

#include <fmt/format.h>

#include <chrono>

#include "core/app/app.h"
#include "core/app/punto_caida.h"
#include "core/base_datos/pool.h"
#include "core/texto/limites.h"
#include "orders/cancelaciones/despacho_cancelacion.h"
#include "orders/cancelaciones/localizar_linea.h"
#include "orders/cancelaciones/sentencias_cancelar_item.h"
#include "orders/cocina/trabajos_cocina.h"
#include "orders/cuentas/guardar_cuenta.h"
#include "orders/cuentas/marca_maquina.h"
#include "platform/aleatorio.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/resolucion/resolver_producto.h"
#include "waiter/recepcion/acuse.h"

namespace tarvo::waiter {

namespace {

constexpr std::string_view kMarcaCancelacion = "[CANCELACION]";

// What one pass over the request took back: lineas feeds the kitchen ticket, resumen the audit
// row's text. Both stay empty when no item matched.
struct Cancelados {
  std::vector<pos::ItemCarrito> lineas;
  std::string resumen;
};

// A statement that fails is undone alone: one line that cannot change
// leaves the others to go on.
Cancelados cancelarLineas(bd::Enlace& con, const std::string& pedidoId, const ComandaRemota& c,
                          const std::vector<ItemComandaExterna>& items, const std::string& motivo) {
  Cancelados r;
  for (const auto& item : items) {
    const auto p = pos::resolverProductoLocal(con, item.producto_id, item.nombre);
    // The same rule as the handler's check, so the quantity validated there is the one applied
    // here: 0 or -2 becomes 1.
    const double q = item.cantidad > 0 ? item.cantidad : 1;
    // Both the resolved product and the request's own id and name are handed over, since the two
    // can differ.
    const auto linea = orders::localizarLineaCancelable(
        con, {pedidoId, p.producto_id, p.nombre, item.producto_id, item.nombre});
    if (!linea) {
      logf("[MeseroSync] AVISO: No se encontró ítem a cancelar en Detalles_Pedido para comanda {} (prod: {}, "
           "nombre: {})",
           c.mesa_identificador, p.producto_id, p.nombre);
      continue;
    }
    (void)(q >= linea->cantidad ? con.ejecutar(orders::kBorrarLineaCancelada, {linea->id})
                                : con.ejecutar(orders::kReducirLineaCancelada, {q, q, linea->id}));
    // With 3 stored, cancelling 1 reduces the line and cancelling 3 or more deletes it. The
    // ticket's line prefers the stored name, the one the order was kept under, and falls back on
    // the resolved one.
    pos::ItemCarrito l;
    l.producto_id = p.producto_id;
    l.nombre = linea->nombre.empty() ? p.nombre : linea->nombre;
    l.cantidad = q;
    l.comentario = "Motivo: " + motivo;
    r.resumen += "- " + orders::cantidadSinDecimales(q) + "x " + l.nombre + " (Motivo: " + motivo + ")\n";
    r.lineas.push_back(std::move(l));
  }
  return r;
}

// The ticket is kept as a pending kitchen job, so a stop before it prints
// does not lose it; it goes to printers only, never to kitchen screens.
bool anotarCancelacion(bd::Enlace& con, const std::string& pedidoId, const ComandaRemota& c,
                       const std::vector<pos::ItemCarrito>& lineas) {
  // False when the job could not be stored; the handler then prints directly after the commit
  // instead of dropping the ticket.
  return orders::anotarTrabajoCocina(con, {orders::TipoTrabajoCocina::Cancelacion, pedidoId, 0, 0,
                                           c.mesa_identificador, c.mesero_nombre, lineas, true})
      .has_value();
}

void imprimirSinAnotar(App& app, const std::string& pedidoId, const ComandaRemota& c,
                       std::vector<pos::ItemCarrito> lineas) {
  // The task can outlive the request, so it owns copies of the texts and the lines; only app is
  // held by reference and must outlive it.
  app.tareas().lanzar("cancelación de mesero", [&app, pedidoId, mesa = c.mesa_identificador,
                                                 mesero = c.mesero_nombre,
                                                 lineas = std::move(lineas)](const SenalParada&) {
    (void)orders::despachoCancelacion(app).imprimir(app, pedidoId, lineas, mesa, true, mesero);
  });
}

}  // namespace

// "[CANCELACION] Motivo: frío" loses the marker, is trimmed to "Motivo: frío", then loses those 7
// characters and the blank, leaving "frío".
std::string motivoCancelacion(std::string_view comentario) {
  std::string m(comentario);
  for (auto i = m.find(kMarcaCancelacion); i != std::string::npos; i = m.find(kMarcaCancelacion, i))
    m.erase(i, kMarcaCancelacion.size());
  m = recortar(m);
  if (m.starts_with("Motivo:")) m = recortar(std::string_view(m).substr(7));
  return m.empty() ? "Cancelado por mesero" : m;
}

void manejarCancelacion(App& app, const ComandaRemota& c, const std::vector<ItemComandaExterna>& items,
                        const std::optional<CuentaEncontrada>& cuenta) {
  if (!cuenta) {
    logf("[MeseroSync] Cancelación recibida para mesa {} ignorada: no hay pedido abierto en POS",
         c.mesa_identificador);
    marcarComandaRecibida(app, c.id);
    return;
  }
  // A quantity of 0 or less cancels one unit; one the sale would not hold
  // is no quantity at all.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (auto v = validarCantidad(fmt::format("artículo {}: cantidad", i + 1),
                                 items[i].cantidad > 0 ? items[i].cantidad : 1);
        !v) {
      // One bad quantity refuses the whole request before the transaction opens, so no item is
      // cancelled in part. The message counts articles from 1.
      rechazarComanda(app, c.id, v.error().mensaje);
      return;
    }
  const std::string motivo = motivoCancelacion(c.comentario_general);
  auto db = app.db();
  // Leaves without acknowledging, so the request stays pending and can be handed over again.
  if (!db || !asegurarColumnaManejado(app)) return;
  // Declared outside the transaction's block because the printing after it still needs them.
  Cancelados hechos;
  bool anotada = false;
  {
    // One commit for the whole request: the lines, their total, the audit
    // row, the ticket's job and the handled mark stand or fall together.
    auto con = db->transaccion();
    if (!con) {
      logf("[MeseroSync] Error guardando cancelación de mesa {}: {}", c.mesa_identificador, con.error().mensaje);
      return;
    }
    // Taken first: a repeat after a crash finds it and cancels nothing twice.
    auto mia = reclamarComanda(*con, c);
    if (!mia) {
      logf("[MeseroSync] Error guardando cancelación de mesa {}: {}", c.mesa_identificador, mia.error().mensaje);
      return;
    }
    // Already handled by an earlier run: nothing is changed, and only the cloud acknowledgement,
    // which that run may not have reached, is sent again.
    if (!*mia) {
      (void)con->revertir();
      acusarComandaEnNube(app, c.id);
      return;
    }
    hechos = cancelarLineas(*con, cuenta->id, c, items, motivo);
    (void)con->ejecutar(orders::kTotalTrasCancelar, {cuenta->id, cuenta->id});
    const std::string detalle = "Cancelación de Producto por Mesero\nMesa: " + c.mesa_identificador +
                                "\nMesero: " + c.mesero_nombre + "\nMotivo: " + motivo +
                                "\nArtículos Cancelados:\n" + hechos.resumen;
    (void)con->ejecutar(orders::kAuditoriaLocal,
                        {nuevoUUID(), orders::marcaMaquinaRFC3339(std::chrono::system_clock::now()),
                         c.mesero_nombre, "Cancelacion Producto Mesero", detalle, ""});
    // With no line matched there is no ticket to keep, yet the audit row and the handled mark are
    // still committed.
    anotada = !hechos.lineas.empty() && anotarCancelacion(*con, cuenta->id, c, hechos.lineas);
    puntoDeCaida("cancelacion-aplicada");
    if (auto r = con->confirmar(); !r) {
      logf("[MeseroSync] Error guardando cancelación de mesa {}: {}", c.mesa_identificador, r.error().mensaje);
      return;
    }
  }
  puntoDeCaida("cancelacion-confirmada");
  // Started only after the commit, since the job's row cannot be seen from other connections
  // before it.
  if (anotada)
    orders::lanzarTrabajosCocina(app);
  else if (!hechos.lineas.empty())
    imprimirSinAnotar(app, cuenta->id, c, std::move(hechos.lineas));
  orders::lanzarEspejoCuenta(app, cuenta->id);
  app.emitir("mesas_actualizadas", nullptr);
  // Comes last: a stop before this point leaves the handled mark committed, and the repeat ends in
  // the already-handled branch, which acknowledges.
  acusarComandaEnNube(app, c.id);
  logf("[MeseroSync] Cancelación procesada con éxito: mesa {}, pedido {}, motivo: {}", c.mesa_identificador,
       cuenta->id, motivo);
}

}  // namespace tarvo::waiter
