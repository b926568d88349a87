/*
 * Stores a finished sale in one transaction and starts its follow-up work once that has committed.
 * finalizarVentaCon refuses bad input before it touches the database, then resolves the products,
 * works out the debt, registers a credit customer and reads the settings, all before the
 * transaction opens. Inside it go the cashier, order, lines, payments, receivable and cloud
 * documents, then the caller's own step. The order id and the resolved lines are shared by the
 * rows, the cloud document and the kitchen tasks. An early return skips confirmar, so the order is
 * never left half written.
 */
#include "pos/venta/finalizar_venta.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "core/app/app.h"
#include "core/dinero/dinero.h"
#include "core/texto/limites.h"
#include "core/texto/utf8.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "platform/aleatorio.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/clientes/clientes.h"
#include "pos/cola_nube.h"
#include "pos/metodos_pago/metodo_credito.h"
#include "pos/resolucion/insertar_detalle.h"
#include "pos/resolucion/resolver_producto.h"
#include "pos/servicios_pos.h"
#include "pos/venta/documento_venta.h"
#include "pos/venta/limites_linea.h"
#include "pos/venta/sentencias_venta.h"
#include "pos/venta/tareas_venta.h"
#include "pos/venta/tasa_venta.h"

namespace tarvo::pos {

namespace {

// Half a cent, the least debt that counts: 0.004 owed is nothing, 0.005 is a debt. It gates the
// customer's registration on the unrounded debt and the receivable on the rounded one.
constexpr double kCentavo = 0.005;

constexpr std::string_view kContexto = "error guardando venta";

struct AjustesVenta {
  double tasaMasPuntos = 0;
  std::string zona;
};

// Read before the transaction: on a second connection while the write lock
// is held this would wait out the busy time-out.
AjustesVenta leerAjustes(bd::Pool& db) {
  // A failed read or a missing row does not stop the sale: the sum stays 0, so tasaDeVenta goes by
  // the given rate alone, and the empty zone leaves the choice to nombreZonaOPredeterminada.
  AjustesVenta a;
  (void)db.consultarFila(kAjustesVenta, {}, [&](const bd::Fila& f) {
    a.tasaMasPuntos = f.real(0) + f.real(1);
    a.zona = f.texto(2);
  });
  return a;
}

// Credit payments add up, so a sale split over two of them, 5 and 7, counts 12.
double sumaCredito(const std::vector<Pago>& pagos) {
  double s = 0;
  for (const auto& p : pagos)
    if (esMetodoCredito(p.tipo_pago)) s += p.monto;
  return s;
}

// A sale the till can hold: ids of a sane length, every amount finite and
// bounded.
Resultado<void> validarVenta(const std::string& id, const std::string& sedeId, const std::string& usuarioId,
                             const std::string& clienteId, const std::vector<ItemCarrito>& lineas,
                             const std::vector<Pago>& pagos, std::initializer_list<std::pair<const char*, double>> importes) {
  // Stops at the first refusal: ids, then the sale's amounts, the lines and the payments. The
  // pairs hold pointers, so no id is copied, and payments are named from 1: pagos[0] is "pago 1".
  for (auto [nombre, valor] : {std::pair{"id de la venta", &id}, {"sede", &sedeId}, {"usuario", &usuarioId},
                               {"cliente", &clienteId}})
    if (auto r = validarIdOpcional(nombre, *valor); !r) return r;
  for (auto [nombre, valor] : importes)
    if (auto r = validarImporte(nombre, valor); !r) return r;
  if (auto r = validarLineasVenta(lineas); !r) return r;
  for (std::size_t i = 0; i < pagos.size(); ++i)
    if (auto r = validarImporte(fmt::format("pago {}: monto", i + 1), pagos[i].monto); !r) return r;
  return {};
}

}  // namespace

Resultado<std::string> FinalizarVenta(App& app, std::string id, std::string sedeId, std::string usuarioId,
                                      std::string clienteId, std::string nombre, std::string cedula,
                                      std::string telefono, std::string mesero, std::vector<ItemCarrito> lineas,
                                      std::vector<Pago> pagos, double total, double pagado, double tasa,
                                      double descuento, double propina) {
  // The empty braces make a ConLaVenta with no target, which tests false later, so no extra step
  // runs.
  return finalizarVentaCon(app, std::move(id), std::move(sedeId), std::move(usuarioId), std::move(clienteId),
                           std::move(nombre), std::move(cedula), std::move(telefono), std::move(mesero),
                           std::move(lineas), std::move(pagos), total, pagado, tasa, descuento, propina, {});
}

Resultado<std::string> finalizarVentaCon(App& app, std::string id, std::string sedeId, std::string usuarioId,
                                         std::string clienteId, std::string nombre, std::string cedula,
                                         std::string telefono, std::string mesero, std::vector<ItemCarrito> lineas,
                                         std::vector<Pago> pagos, double total, double pagado, double tasa,
                                         double descuento, double propina, const ConLaVenta& conLaVenta) {
  // Comes before the first database call, so a refused sale leaves no customer, row or queued
  // document behind.
  if (auto v = validarVenta(id, sedeId, usuarioId, clienteId, lineas, pagos,
                            {{"total", total}, {"pagado", pagado}, {"tasa", tasa}, {"descuento", descuento},
                             {"propina", propina}});
      !v)
    return fallo(v.error().envolver("venta no guardada"));
  auto pool = baseDatos(app);
  if (!pool) return fallo(pool.error().envolver(kContexto));
  bd::Pool& db = **pool;

  {
    // Held only for this block, so the connection is not kept while GuardarClienteLocal runs or
    // the transaction is opened.
    auto c = db.prestar();
    if (!c) return fallo(c.error().envolver(kContexto));
    // The resolved id and name replace the page's in `lineas` itself, because the stored lines,
    // the cloud document and the kitchen tasks are all built from it later.
    for (auto& l : lineas) {
      auto r = resolverProductoLocal(*c, l.producto_id, l.nombre);
      l.producto_id = std::move(r.producto_id);
      l.nombre = std::move(r.nombre);
    }
  }

  // What the customer still owes: the larger of the unpaid balance and what
  // was put on a credit method, so a sale wholly on "Crédito" owes it all.
  const double saldo = propina + total - pagado;
  // With total 20, tip 2 and 10 paid, the balance is 12, and a credit payment of 5 leaves the debt
  // at 12. With 20 paid, all on credit, and no tip, the balance is 0 but the credit sum makes the
  // debt 20. Overpayment makes the balance negative; with no credit payment the maximum is then 0.
  const double deudaSinRedondear = std::max(saldo, sumaCredito(pagos));
  const double deuda = round2(deudaSinRedondear);

  // Registered outside the sale: a customer found or created stays even
  // when the sale then fails.
  const std::string nombreRecortado = recortar(nombre);
  // Must run before the order is written, since the id it yields goes into the order, the
  // receivable and the cloud document.
  if (deudaSinRedondear >= kCentavo && recortar(clienteId).empty() && !nombreRecortado.empty()) {
    auto r = GuardarClienteLocal(app, cedula, nombreRecortado, telefono);
    // An empty id or a failure leaves clienteId as it was and the sale goes on; a failure is also
    // logged.
    if (r && !r->empty())
      clienteId = *r;
    else if (!r)
      logf("[Venta] No se pudo registrar el cliente de la venta a crédito: {}", r.error().mensaje);
  }

  // A given id is kept verbatim, so kGuardarPedido updates that order when it exists; a fresh UUID
  // makes it insert a new one.
  const std::string pedidoId = id.empty() ? nuevoUUID() : id;
  const AjustesVenta ajustes = leerAjustes(db);
  // A till that prints no kitchen round (a shop without a kitchen) stores
  // its new lines already sent: no second write after every sale.
  const bool imprime =
      std::ranges::any_of(lineas, [](const ItemCarrito& l) { return !l.impreso_cocina; }) && imprimeCocina(app);
  if (usuarioId.empty()) usuarioId = "cajero-1";
  // Given 0 and settings of 36 plus 0.5, the sale is stored at 36.5; a given 40 stands whatever
  // the settings say.
  const double tasaVenta = tasaDeVenta(tasa, ajustes.tasaMasPuntos);

  auto tx = db.transaccion();
  if (!tx) return fallo(tx.error().envolver(kContexto));
  // Stamped once the write lock is held: a Z closing that committed first
  // has an earlier second, so the sale falls in the next period.
  const std::string fecha =
      marcaRFC3339(enZonaEmpresa(std::chrono::system_clock::now(), nombreZonaOPredeterminada(ajustes.zona)));
  auto paso = [&](Resultado<int64_t> r) -> Resultado<void> {
    if (!r) return fallo(r.error().envolver(kContexto));
    return {};
  };

  // Stays when the cashier has no row in Usuarios. The insert that follows then creates that row
  // under this name, and leaves an existing cashier untouched.
  std::string cajeroNombre = "Cajero";
  {
    auto r = tx->consultarFila(kNombreCajero, {usuarioId}, [&](const bd::Fila& f) { cajeroNombre = f.texto(0); });
    if (!r) return fallo(r.error().envolver(kContexto));
  }
  if (auto r = paso(tx->ejecutar(kAsegurarCajero, {usuarioId, cajeroNombre})); !r) return fallo(r.error());

  // Only an open account may have a live copy in the cloud to remove.
  bool eraCuenta = false;
  // Must be read before kGuardarPedido sets the state to 'cobrado', after which the order would no
  // longer look open. A fresh id has no row yet, so it is not looked up.
  if (!id.empty()) {
    auto r = tx->consultarFila(kEraCuentaAbierta, {pedidoId}, [](const bd::Fila&) {});
    if (!r) return fallo(r.error().envolver(kContexto));
    eraCuenta = *r;
  }

  if (auto r = paso(tx->ejecutar(kGuardarPedido, {pedidoId, sedeId, usuarioId, clienteId, nombre, cedula, telefono,
                                                  mesero, total, propina, tasaVenta, descuento, fecha, fecha}));
      !r)
    return fallo(r.error());

  // The lines are replaced whole: without the delete, finishing an existing order would add the
  // new lines to the old ones.
  if (auto r = paso(tx->ejecutar(kBorrarLineas, {pedidoId})); !r) return fallo(r.error());
  for (const auto& l : lineas) {
    // A line already sent keeps its round, at least 1: round 0 becomes 1, round 3 stays 3. An
    // unsent line gets 0 while a kitchen print is due and 1 when the till prints none.
    const int64_t ronda = l.impreso_cocina ? std::max<int64_t>(1, l.ronda) : imprime ? 0 : 1;
    if (auto r = insertarDetallePedidoTx(*tx, "", pedidoId, ronda, l); !r)
      return fallo(r.error().envolver(kContexto));
  }

  if (auto r = paso(tx->ejecutar(kBorrarPagos, {pedidoId})); !r) return fallo(r.error());
  for (const auto& p : pagos) {
    if (p.monto == 0) continue;
    // The `man_` prefix is the one trace of es_monto_manual in this row, as kInsertarPago has no
    // column for it.
    const std::string pagoId = p.es_monto_manual ? "man_" + nuevoUUID() : nuevoUUID();
    if (auto r = paso(tx->ejecutar(kInsertarPago, {pagoId, pedidoId, p.tipo_pago, p.monto, fecha, p.referencia,
                                                   p.cuenta_receptora_alias, p.comprobante_url, p.verificado}));
        !r)
      return fallo(r.error());
  }

  std::string cuentaId;
  {
    // The id is bound twice, since a receivable may carry it in factura_nube_id or in pedido_id.
    auto r = tx->consultarFila(kBuscarCuenta, {pedidoId, pedidoId}, [&](const bd::Fila& f) { cuentaId = f.texto(0); });
    if (!r) return fallo(r.error().envolver(kContexto));
  }
  // Needs the order's row, which kSaldoPedido only updates. A receivable found above is reopened
  // with the new debt, not joined by a second one; its total_original and customer stay as first
  // stored.
  if (deuda >= kCentavo) {
    if (auto r = paso(tx->ejecutar(kSaldoPedido, {deuda, pedidoId})); !r) return fallo(r.error());
    auto r = cuentaId.empty()
                 ? tx->ejecutar(kInsertarCuenta, {nuevoUUID(), pedidoId, sedeId, cortarUtf8(pedidoId, 8), clienteId,
                                                  nombre, cedula, telefono, deuda, total + propina, fecha})
                 : tx->ejecutar(kReabrirCuenta, {deuda, cuentaId});
    if (auto p = paso(std::move(r)); !p) return fallo(p.error());
  } else if (!cuentaId.empty()) {
    // Finished again with nothing owed: the earlier debt is settled.
    if (auto r = paso(tx->ejecutar(kSaldarCuenta, {cuentaId})); !r) return fallo(r.error());
    if (auto r = paso(tx->ejecutar(kSaldoPedido, {0.0, pedidoId})); !r) return fallo(r.error());
  }

  DocumentoVenta doc;
  doc.id = pedidoId;
  doc.numero_documento = numeroDocumentoVenta(pedidoId);
  doc.fecha_venta = fecha;
  doc.total = total;
  doc.descuento = descuento;
  doc.tasa_bcv = tasaVenta;
  doc.cajero_nombre = cajeroNombre;
  doc.usuario_id = usuarioId;
  doc.mesero_nombre = mesero;
  doc.propina = propina;
  doc.sede_id = sedeId;
  doc.cliente_id = clienteId;
  doc.cliente_nombre = nombre;
  doc.cliente_cedula = cedula;
  doc.cliente_telefono = telefono;
  // The document points at the local vectors, so they must stay alive and unchanged until
  // documentoVenta has read them just below.
  doc.lineas = &lineas;
  doc.pagos = &pagos;
  doc.deuda = deuda;
  if (auto r = encolarEnNube(*tx, "ventas_facturas", "UPSERT", documentoVenta(doc)); !r)
    return fallo(r.error().envolver(kContexto));
  if (eraCuenta)
    if (auto r = encolarEnNube(*tx, entidadCuentaAbierta(pedidoId), "DELETE", nlohmann::json::object()); !r)
      return fallo(r.error().envolver(kContexto));
  if (conLaVenta)
    if (auto r = conLaVenta(*tx); !r) return fallo(r.error());

  // The tasks below start only after this succeeds, so no kitchen ticket goes out for a sale that
  // was not stored.
  if (auto r = tx->confirmar(); !r) return fallo(r.error().envolver(kContexto));

  if (eraCuenta) quitarCuentaEnVivo(app, pedidoId, nombre);
  std::vector<ItemCarrito> sinEnviar;
  for (const auto& l : lineas)
    if (!l.impreso_cocina) sinEnviar.push_back(l);
  if (sinEnviar.empty()) return pedidoId;
  // `imprime` is also false when every line was already sent, but then the list is empty and the
  // function has returned above.
  if (imprime)
    enviarACocina(app, pedidoId, std::move(sinEnviar), nombre, mesero);
  else
    enviarAPantallasCocina(app, pedidoId, std::move(sinEnviar), nombre, mesero);
  return pedidoId;
}

}  // namespace tarvo::pos
