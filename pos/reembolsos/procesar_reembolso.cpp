/*
 * Records a refund as a negative order, both locally and for the cloud. ProcesarReembolso first
 * reads and checks the settings, the sale and the lines, then fills one NotaCredito and opens a
 * transaction. The inserts and the cloud document draw on that same NotaCredito, so note id,
 * payment id, date and total agree on both sides. The outbox row is queued on the same
 * transaction, so the note and its message to the cloud are confirmed together.
 */
#include <fmt/core.h>

#include <ctime>

#include "core/app/app.h"
#include "core/configuracion/config_local.h"
#include "platform/aleatorio.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/cola_nube.h"
#include "pos/reembolsos/reembolso.h"

namespace tarvo::pos {

namespace {

// Branch and user come without IFNULL on purpose: the reader below has to see a null in columns 0
// and 4 to turn the sale down.
constexpr std::string_view kVentaReembolsada =
    "SELECT sede_id, IFNULL(cliente_id, ''), IFNULL(nombre_eventual, ''), IFNULL(mesero_nombre, ''), usuario_id, "
    "IFNULL(tipo, 'venta_rapida'), IFNULL(tasa_bcv, 0), IFNULL(estado, '') FROM Pedidos WHERE id = ?";
constexpr std::string_view kCajeroReembolso = "SELECT nombre FROM Usuarios WHERE id = ?";
// The note is born collected, so creation and closing take the same date.
constexpr std::string_view kInsertarNotaCredito =
    "INSERT INTO Pedidos (id, sede_id, cliente_id, nombre_eventual, total, tasa_bcv, tipo, estado, usuario_id, "
    "mesero_nombre, fecha_creacion, fecha_cierre)"
    "VALUES (?, ?, ?, ?, ?, ?, ?, 'cobrado', ?, ?, ?, ?)";
constexpr std::string_view kInsertarLineaReembolso =
    "INSERT INTO Detalles_Pedido (id, pedido_id, producto_id, nombre_producto, cantidad, precio_unitario)"
    "VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kInsertarPagoReembolso =
    "INSERT INTO Pagos_Pedido (id, pedido_id, tipo_pago, monto, fecha_pago)"
    "VALUES (?, ?, ?, ?, ?)";

struct VentaReembolsada {
  std::string sede, clienteId, nombre, mesero, usuario, tipo, estado;
  double tasa = 0;
};

// tm counts years from 1900 and months from 0, so 125 and 0 print as 2025-01. gmtime_r fills the
// caller's own struct, where gmtime would share one between threads.
std::string ahoraUTC() {
  const std::time_t ahora = std::time(nullptr);
  std::tm t{};
  gmtime_r(&ahora, &t);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                     t.tm_min, t.tm_sec);
}

}  // namespace

Resultado<void> ProcesarReembolso(App& app, const std::string& ventaId, const std::string& lineasJson,
                                  const std::string& metodo) {
  auto cfg = GetConfig(app);
  if (!cfg) return fallo(cfg.error().envolver("configuracion faltante"));
  auto pool = baseDatos(app);
  if (!pool) return fallo(pool.error().envolver("configuracion faltante"));
  bd::Pool& db = **pool;

  const std::string id = recortar(ventaId);
  VentaReembolsada v;
  bool conNulos = false;
  auto leida = db.consultarFila(kVentaReembolsada, {id}, [&](const bd::Fila& f) {
    // Noted while the row is at hand, because the strings stored next no longer tell a null from
    // an empty text.
    conNulos = f.esNulo(0) || f.esNulo(4);
    // Follows the order of the struct's members, where the state comes before the rate; hence
    // column 7 ahead of column 6.
    v = {f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.texto(4), f.texto(5), f.texto(7), f.real(6)};
  });
  // A failed query and a sale that does not exist are separate outcomes: the first keeps the
  // database's error, the second is typed NoEncontrado.
  if (!leida) return fallo(leida.error().envolver("pedido original no encontrado"));
  if (!*leida) return fallo("pedido original no encontrado: no existe un pedido con ese id", TipoError::NoEncontrado);
  if (conNulos)
    return fallo("pedido original no encontrado: el pedido no tiene sede o cajero", TipoError::NoEncontrado);
  // A voided sale has nothing left to give back.
  if (v.estado == "anulado") return fallo("no se puede reembolsar una venta anulada", TipoError::Validacion);

  // This is the user of the original sale, not whoever makes the refund. The name goes into the
  // cloud document alone, so a failed lookup leaves it empty and the refund goes on.
  std::string cajero;
  (void)db.consultarFila(kCajeroReembolso, {v.usuario}, [&](const bd::Fila& f) { cajero = f.texto(0); });

  auto lineas = leerLineasReembolso(lineasJson);
  if (!lineas) return fallo(lineas.error().envolver("error leyendo detalles de reembolso"));
  double suma = 0;
  // Two units at 3.50 and one at 4 add up to 11, so the note's total below is -11.
  for (const auto& l : *lineas) suma += l.cantidadDevolver * l.precio_unitario;

  NotaCredito n;
  n.id = nuevoUUID();
  n.ventaId = id;
  n.fecha = ahoraUTC();
  n.total = -suma;
  // The sale's own rate wins, so the refund is valued as the sale was. A sale stored with 0 takes
  // the settings' sum, for example 40 plus an adjustment of 0.5.
  n.tasa_bcv = tasaDeReembolso(v.tasa, cfg->tasa_bcv_nube + cfg->puntos_ajuste);
  n.cajero_nombre = cajero;
  n.mesero_nombre = v.mesero;
  n.sede_id = v.sede;
  n.cliente_id = v.clienteId;
  n.cliente_nombre = v.nombre;
  // Drawn here rather than at the insert because the cloud document names the payment by the same
  // id.
  n.pagoId = nuevoUUID();
  n.metodo = metodo;

  // Opened after the checks, so a refund that is turned down has written nothing.
  auto tx = db.transaccion();
  if (!tx) return fallo(tx.error());
  // The order goes in first, since the lines and the payment point to it through pedido_id.
  if (auto r = tx->ejecutar(kInsertarNotaCredito, {n.id, v.sede, v.clienteId, v.nombre, n.total, n.tasa_bcv, v.tipo,
                                                   v.usuario, v.mesero, n.fecha, n.fecha});
      !r)
    return fallo(r.error());
  // Local lines get fresh ids, while the document names them by note, product and position, so
  // line ids cannot be matched between the two sides.
  for (const auto& l : *lineas) {
    if (auto r = tx->ejecutar(kInsertarLineaReembolso,
                              {nuevoUUID(), n.id, l.producto_id, l.nombre, -l.cantidadDevolver, l.precio_unitario});
        !r)
      return fallo(r.error());
  }
  if (auto r = tx->ejecutar(kInsertarPagoReembolso, {n.pagoId, n.id, metodo, n.total, n.fecha}); !r)
    return fallo(r.error());
  // A credit note the cloud never hears of would make the two disagree for good.
  if (auto r = encolarEnNube(*tx, "ventas_facturas", "UPSERT", documentoReembolso(n, *lineas)); !r)
    return fallo(r.error());
  // Success is reported only after the commit; a failure here is a refund that was not recorded.
  if (auto r = tx->confirmar(); !r) return fallo(r.error());
  return {};
}

}  // namespace tarvo::pos
