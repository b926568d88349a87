/*
 * Voids an order in a fixed sequence: approval, reading, marking, then clearing its rows and
 * telling the kitchen and the cloud. What the kitchen ticket and the audit text need is read
 * before the rows are deleted. Any failure up to the update of Pedidos ends the call with an
 * error; once the order is marked, a later failure no longer changes the answer. The cloud is
 * reached both by tasks that run apart from the call and by rows queued through the same lease.
 */
#include "orders/anulacion/anular_comanda.h"

#include <fmt/format.h>

#include "core/app/app.h"
#include "core/sesion/gerente.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "orders/anulacion/envio_anulacion.h"
#include "orders/cocina/trabajos_cocina.h"
#include "platform/aleatorio.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/cola_nube.h"
#include "pos/pagos/aprobacion.h"
#include "pos/servicios_pos.h"

namespace tarvo::orders {

namespace {

constexpr std::string_view kMotivoAnulacion = "Anulación de orden/mesa desde POS";
constexpr std::string_view kCuentaAnulada =
    "SELECT COALESCE(nombre_eventual, mesa_identificador, 'Mesa'), IFNULL(mesero_nombre, 'Ninguno') "
    "FROM Pedidos WHERE id = ?";
// The catalogue's name first: it is what the kitchen knows the dish by.
constexpr std::string_view kLineasAnuladas =
    "SELECT d.producto_id, COALESCE(NULLIF(TRIM(p.nombre), ''), NULLIF(TRIM(d.nombre_producto), ''), d.producto_id), "
    "IFNULL(d.cantidad, 0), IFNULL(d.impreso_cocina, 0) FROM Detalles_Pedido d "
    "LEFT JOIN Productos p ON p.id = d.producto_id WHERE d.pedido_id = ? ORDER BY d.rowid";
constexpr std::string_view kMarcarAnulado = "UPDATE Pedidos SET estado = 'anulado', fecha_cierre = ? WHERE id = ?";
constexpr std::string_view kBorrarLineasAnuladas = "DELETE FROM Detalles_Pedido WHERE pedido_id = ?";
constexpr std::string_view kBorrarPagosAnulados = "DELETE FROM Pagos_Pedido WHERE pedido_id = ?";
// The order's id may stand in either column, so it is bound twice. Unlike lines and payments, the
// receivable stays as a row, with its debt set to zero.
constexpr std::string_view kAnularPorCobrar =
    "UPDATE Cuentas_Por_Cobrar SET estado = 'anulado', monto_adeudado = 0 WHERE pedido_id = ? OR factura_nube_id = ?";
constexpr std::string_view kAuditoriaAnulacion =
    "INSERT INTO Auditoria_Local (id, fecha, usuario_id, accion, detalle, gerente_aprobador_id) "
    "VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kAccionAnulacion = "Anulacion de Venta";

struct Aprobacion {
  std::string pin, motivo;
};

// Splits at the first ":::", so a later one stays in the reason: "PIN:::mesa:::3" gives the reason
// "mesa:::3". With no separator the whole text is the PIN, and a missing or blank reason becomes
// kMotivoAnulacion. The reason is trimmed; the PIN is taken as it comes.
Aprobacion partirAprobacion(const std::string& texto) {
  const auto sep = texto.find(":::");
  if (sep == std::string::npos) return {texto, std::string(kMotivoAnulacion)};
  std::string motivo = recortar(std::string_view(texto).substr(sep + 3));
  return {texto.substr(0, sep), motivo.empty() ? std::string(kMotivoAnulacion) : motivo};
}

struct LineasAnuladas {
  std::string articulos;  // "- 2 x Arepa\n" per line
  std::vector<pos::ItemCarrito> cocina;
};

// Every line goes into the audit text, but only lines with impreso_cocina of 1 or more go to the
// kitchen, which has nothing to stop for the others. The reason travels as the comment of each
// kitchen line.
LineasAnuladas leerLineasAnuladas(bd::Enlace& db, const std::string& id, const std::string& motivo) {
  LineasAnuladas r;
  auto q = db.consultar(kLineasAnuladas, {id}, [&](const bd::Fila& f) {
    const double cantidad = f.real(2);
    r.articulos += fmt::format("- {} x {}\n", cantidad, f.texto(1));
    if (f.entero(3) >= 1) {
      pos::ItemCarrito l;
      l.producto_id = f.texto(0);
      l.nombre = f.texto(1);
      l.cantidad = cantidad;
      l.comentario = "ORDEN ANULADA: " + motivo;
      r.cocina.push_back(std::move(l));
    }
  });
  // A query that fails midway drops the lines already gathered, so neither the kitchen nor the
  // audit gets a partial list.
  if (!q) r = {};
  return r;
}

}  // namespace

Resultado<void> AnularComanda(App& app, std::string pedidoId, std::string usuario, std::string aprobacion) {
  auto pool = pos::baseDatos(app);
  if (!pool) return fallo("base de datos no inicializada", TipoError::Cerrado);
  const auto [pin, motivo] = partirAprobacion(aprobacion);
  const auto ok = pin.empty() ? sesion::AprobacionPin{} : sesion::ValidarGerentePin(app, pin);
  // Tested before the order is looked up, so a refused PIN changes nothing in it and gets the same
  // answer whether or not the order exists.
  if (!ok.aprobado) return fallo(pos::kPinRechazado, TipoError::Autorizacion);
  const std::string& gerente = ok.nombre;

  // One lease for the whole void: its steps are single statements.
  auto prestamo = (*pool)->prestar();
  if (!prestamo) return fallo(prestamo.error());
  bd::Prestamo& db = *prestamo;

  std::string mesa, mesero;
  auto leida = db.consultarFila(kCuentaAnulada, {pedidoId}, [&](const bd::Fila& f) {
    mesa = f.texto(0);
    mesero = f.texto(1);
  });
  if (!leida) return fallo(leida.error());
  // The query worked but gave no row. This is told apart from a failed read, and nothing has been
  // written yet.
  if (!*leida) return fallo("pedido no encontrado: " + pedidoId, TipoError::NoEncontrado);
  if (mesa.empty()) {
    mesa = "Mesa";
    mesero = "Ninguno";
  }
  // Has to come before the deletes below, which would leave the audit text and the kitchen without
  // lines.
  auto lineas = leerLineasAnuladas(db, pedidoId, motivo);

  // One stamp serves as closing date, audit date and date of the queued audit row, so the three
  // agree.
  const std::string fecha = ahoraEmpresaRFC3339(app);
  if (auto r = db.ejecutar(kMarcarAnulado, {fecha, pedidoId}); !r) return fallo(r.error());

  // Only now that the till holds the order voided may the kitchen stop.
  if (!lineas.cocina.empty()) {
    // The kitchen lines are moved into the job, while lineas.articulos stays untouched for the
    // audit text further down. If the job cannot be noted, that is logged and the void stands.
    if (auto r = anotarTrabajoCocina(db, {TipoTrabajoCocina::Cancelacion, pedidoId, 0, 0, mesa, mesero,
                                          std::move(lineas.cocina), false});
        !r)
      logf("[AnularComanda] No se pudo anotar la cancelación del pedido {}: {}", pedidoId, r.error().mensaje);
    lanzarTrabajosCocina(app);
  }

  (void)db.ejecutar(kBorrarLineasAnuladas, {pedidoId});
  (void)db.ejecutar(kBorrarPagosAnulados, {pedidoId});
  (void)db.ejecutar(kAnularPorCobrar, {pedidoId, pedidoId});

  (void)pos::encolarEnNube(db, pos::entidadCuentaAbierta(pedidoId), "DELETE", nlohmann::ordered_json::object());
  // The task may run after this call has returned, so it holds its own copies of the id and the
  // table name. app is held by reference and must outlive the task.
  app.tareas().lanzar("cuenta abierta anulada", [&app, pedidoId, mesa](const SenalParada&) {
    pos::serviciosPos(app).eliminarCuentaAbiertaEnVivo(app, pedidoId, mesa);
  });

  const std::string sede = pos::columnaAjustes(db, pos::kSedeTerminal);
  const std::string detalle = "Mesa/Venta: " + mesa + "\nMesero: " + mesero + "\nAutorizó: " + gerente +
                              "\nMotivo: " + motivo + "\nArtículos:\n" + lineas.articulos;
  // detalle is built from the reason and the approver's name, never from the raw approval text,
  // which keeps the PIN out of the log.
  logf("Audit: {}", detalle);
  const std::string auditoriaId = nuevoUUID();
  (void)db.ejecutar(kAuditoriaAnulacion, {auditoriaId, fecha, usuario, kAccionAnulacion, detalle, gerente});

  (void)pos::encolarEnNube(db, "anular_venta_rpc", "RPC",
                             anulacionPayload(pedidoId, detalle, usuario, gerente, sede, motivo));
  // Carries the same arguments as the RPC row queued just above. A failure is only logged, since
  // the caller may already have its answer.
  app.tareas().lanzar("anulación en vivo", [&app, pedidoId, detalle, usuario, gerente, sede, motivo](const SenalParada&) {
    if (auto r = enviarAnulacionEnVivo(app, pedidoId, detalle, usuario, gerente, sede, motivo); !r)
      logf("[AnularComanda] Error enviando anulación en vivo del pedido {}: {}", pedidoId, r.error().mensaje);
  });
  // The cloud's audit row needs a branch and is queued only when there is one; the local row is
  // attempted either way. Both carry the same auditoriaId, so they can be matched.
  if (!sede.empty())
    (void)pos::encolarEnNube(db, "auditoria_pos", "INSERT",
                             nlohmann::ordered_json{{"id", auditoriaId},
                                                    {"sede_id", sede},
                                                    {"fecha", fecha},
                                                    {"usuario_id", usuario},
                                                    {"accion", kAccionAnulacion},
                                                    {"detalle", detalle},
                                                    {"gerente_aprobador_id", gerente}});
  return {};
}

Resultado<void> AnularMesa(App& app, std::string pedidoId, std::string aprobacion) {
  // Same void, with "Cajero" as the user in the audit record and the payload.
  return AnularComanda(app, std::move(pedidoId), "Cajero", std::move(aprobacion));
}

}  // namespace tarvo::orders
