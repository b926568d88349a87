/*
 * Replaces a finished sale's payments with a corrected list and brings what depends on them into
 * line. Once a manager's PIN is accepted, the sale and its present payments are read and the new
 * tip, paid amount and balance are worked out. One transaction then updates the order, rewrites
 * the payments, adjusts the receivable, writes the audit row and queues the cloud message, which
 * is sent after the commit. Leaving a sale pending takes the same path with an empty list.
 */
#include "pos/pagos/correccion_pagos.h"

#include <fmt/core.h>

#include <cmath>
#include <optional>

#include "core/app/app.h"
#include "core/dinero/dinero.h"
#include "core/sesion/gerente.h"
#include "core/texto/utf8.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "platform/aleatorio.h"
#include "platform/puente/lector_json.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/pagos/aprobacion.h"
#include "pos/pagos/nube_correccion.h"
#include "pos/pagos/sentencias_correccion.h"
#include "pos/servicios_pos.h"

namespace tarvo::pos {

namespace {

constexpr const char* kMetodoPredeterminado = "Efectivo USD";

// Filled by position from the columns of kLeerPedidoCorreccion, so the order of the fields has to
// follow that query.
struct PedidoCorregido {
  double total = 0;
  double propina = 0;
  std::string sede, clienteId, nombre, cedula, telefono, fechaVenta, cierreTurno;
};

std::string unirLista(const std::vector<std::string>& v) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + v[i];
  return s;
}

std::string lineaAuditoria(const std::string& metodo, double monto) { return fmt::format("{}: {:.2f}", metodo, monto); }

// A payment as it stood before the correction.
struct PagoAnterior {
  std::string id, tipo;
  double monto = 0;
  DatosBancoPago banco;
  std::string fecha, cierre, origen;
};

// When and in which shift a corrected payment counts. One that was there
// keeps its own; a new one counts where the sale did, on the sale's date and
// in the shift that counted it, so a saved count's figures never move into
// the next one.
struct SelloPago {
  std::string fecha, cierre, origen;
};
SelloPago selloCorregido(const std::vector<PagoAnterior>& antes, const std::string& id, const PedidoCorregido& p,
                         const std::string& ahora) {
  // A kept payment without a date takes the sale's, while its shift and origin stay as they were,
  // even when blank.
  if (!id.empty())
    for (const auto& a : antes)
      if (a.id == id) return {a.fecha.empty() ? p.fechaVenta : a.fecha, a.cierre, a.origen};
  // Reached by a payment without an id and by one whose id the sale did not hold before.
  return {p.fechaVenta.empty() ? ahora : p.fechaVenta, p.cierreTurno, "venta_local"};
}

// The bank data a payment keeps: only one whose method and amount the
// correction left as they were (a bank transfer still matches it).
std::optional<DatosBancoPago> bancoConservado(const std::vector<PagoAnterior>& antes, const std::string& id,
                                              const std::string& tipo, double monto) {
  if (id.empty()) return std::nullopt;
  for (const auto& a : antes)
    if (a.id == id) {
      // Half a cent of tolerance absorbs rounding: 10.00 against 10.004 keeps the bank data, 10.00
      // against 10.01 loses it.
      if (a.tipo == tipo && std::fabs(a.monto - monto) < 0.005) return a.banco;
      return std::nullopt;
    }
  return std::nullopt;
}

std::string detalleCorreccion(const std::string& id, const PedidoCorregido& p, const CuadreCorreccion& c,
                              const std::vector<std::string>& antes, const std::vector<std::string>& ahora,
                              bool conPagos, const std::string& aprobador) {
  const std::string notaPropina = std::fabs(p.propina - c.propina) > 0.005
                                      ? fmt::format(" | Propina: {:.2f} -> {:.2f} USD", p.propina, c.propina)
                                      : std::string();
  if (conPagos)
    return fmt::format("Venta: {} | Antes: [{}] -> Ahora: [{}] (Saldo Pendiente: {:.2f} USD){} | Autorizó: {}", id,
                       unirLista(antes), unirLista(ahora), c.saldo, notaPropina, aprobador);
  // Without payments the tip works out as 0, so the sale's total is the balance to report.
  return fmt::format(
      "Venta: {} | Métodos de pago ELIMINADOS -> Factura puesta PENDIENTE (Saldo: {:.2f} USD){} | Antes: [{}] | "
      "Autorizó: {}",
      id, p.total, notaPropina, unirLista(antes), aprobador);
}

}  // namespace

void from_json(const nlohmann::json& j, PagoEdicion& p) {
  puente::LectorJson l(j);
  l.texto("id", p.ID);
  l.texto("tipo", p.Tipo);
  l.numero("monto", p.Monto);
  // The reader's error is turned into an exception because from_json has no result to return it
  // in.
  if (l.error()) throw puente::DatoInvalido(l.error()->mensaje);
}

void to_json(nlohmann::json& j, const PagoEdicion& p) { j = {{"id", p.ID}, {"tipo", p.Tipo}, {"monto", p.Monto}}; }

// A negative tip asks for it to be derived from the overpayment. With a total of 20, payments of
// 15 and 8 and a tip of -1, the paid amount is 23, the tip 3 and the balance 0. With a stated tip
// of 5 the sale is owed 25, so 2 remain.
CuadreCorreccion cuadrarCorreccion(double total, const std::vector<PagoEdicion>& pagos, double propina) {
  double suma = 0;
  for (const auto& p : pagos) suma += p.Monto;
  CuadreCorreccion c;
  c.pagado = round2(suma);
  double t = propina;
  // A stated tip is dropped when nothing is paid or when the payments just match the total.
  // Otherwise a total of 20 paid with 20 and a tip of 2 would leave a debt of 2 for the tip alone.
  if (t < 0)
    t = c.pagado > total ? round2(c.pagado - total) : 0;
  else if (pagos.empty())
    t = 0;
  else if (std::fabs(c.pagado - total) < 0.01 && t > 0)
    t = 0;
  c.propina = round2(t);
  // Clamped at zero so that paying more than total and tip does not give a negative balance.
  c.saldo = round2(std::max(0.0, round2(total + c.propina) - c.pagado));
  return c;
}

std::optional<std::string> aprobadorDeCorreccion(App& app, const std::string& pin) {
  // A PIN of blanks counts as empty and does not reach the check; other PINs are passed on
  // untrimmed.
  if (recortar(pin).empty()) return std::nullopt;
  auto a = sesion::ValidarGerentePin(app, pin);
  if (!a.aprobado) return std::nullopt;
  return a.nombre.empty() ? std::string("Cajero") : a.nombre;
}

// The list is the sale's whole new set of payments, not a change to it: a payment left out is
// deleted. Each failure before confirmar returns without committing.
Resultado<void> ActualizarPagosVentaCompleto(App& app, const std::string& pedidoId,
                                             const std::vector<PagoEdicion>& pagos, const std::string& pin,
                                             double propina) {
  const std::string id = recortar(pedidoId);
  if (id.empty()) return fallo("ID de pedido no especificado", TipoError::Validacion);
  const auto aprobador = aprobadorDeCorreccion(app, pin);
  if (!aprobador) return fallo(kPinRechazado, TipoError::Autorizacion);

  auto pool = baseDatos(app);
  if (!pool) return fallo(pool.error());
  bd::Pool& db = **pool;

  // A row of the branch-wide list carries a cloud invoice id: correcting it
  // here would rewrite another till's cloud payments.
  PedidoCorregido p;
  {
    auto r = db.consultarFila(kLeerPedidoCorreccion, {id}, [&](const bd::Fila& f) {
      p = {f.real(0), f.real(1), f.texto(2), f.texto(3), f.texto(4), f.texto(5), f.texto(6), f.texto(7), f.texto(8)};
    });
    if (!r) return fallo(r.error());
    if (!*r) return fallo("pedido no encontrado", TipoError::NoEncontrado);
  }

  const CuadreCorreccion c = cuadrarCorreccion(p.total, pagos, propina);

  std::vector<std::string> antes;
  std::vector<PagoAnterior> anteriores;
  // Has to run before the payments are deleted, since the audit text, the bank data and the date
  // and shift of kept payments are taken from these rows.
  if (auto r = db.consultar(kPagosAntes, {id},
                            [&](const bd::Fila& f) {
                              antes.push_back(lineaAuditoria(f.texto(0), f.real(1)));
                              anteriores.push_back({f.texto(2), f.texto(0), f.real(1),
                                                    {f.texto(3), f.texto(4), f.texto(5), f.logico(6)},
                                                    f.texto(7), f.texto(8), f.texto(9)});
                            });
      !r)
    return fallo(r.error());

  // One timestamp serves the audit row, the cloud message and whatever has no sale date to use.
  const std::string fecha = ahoraEmpresaRFC3339(app);

  auto tx = db.transaccion();
  if (!tx) return fallo(tx.error());
  if (auto r = tx->ejecutar(kActualizarPedidoCorreccion, {c.propina, c.pagado, c.saldo, id}); !r)
    return fallo(r.error());
  // Kept payments are inserted again below under their own ids, so the old rows must go first.
  if (auto r = tx->ejecutar(kBorrarPagos, {id}); !r) return fallo(r.error());

  std::vector<std::string> ahora;
  std::vector<PagoNube> aNube;
  for (const auto& pago : pagos) {
    const std::string pagoId = recortar(pago.ID);
    std::string tipo = recortar(pago.Tipo);
    if (tipo.empty()) tipo = kMetodoPredeterminado;
    const auto banco = bancoConservado(anteriores, pagoId, tipo, pago.Monto);
    // The table gets blank bank fields when the data is dropped, while the cloud entry below
    // carries the optional itself and can tell dropped from blank.
    const DatosBancoPago b = banco.value_or(DatosBancoPago{});
    const SelloPago sello = selloCorregido(anteriores, pagoId, p, fecha);
    if (auto r = tx->ejecutar(kInsertarPagoCorreccion,
                              {pagoId.empty() ? nuevoUUID() : pagoId, id, tipo, pago.Monto, sello.fecha, b.referencia,
                               b.cuenta, b.comprobante, b.verificado, sello.cierre, sello.origen});
        !r)
      return fallo(r.error());
    ahora.push_back(lineaAuditoria(tipo, pago.Monto));
    aNube.push_back({pagoId, tipo, pago.Monto, banco, sello.fecha});
  }

  // Payments must never change while their receivable keeps the old
  // balance: these statements are checked like the rest.
  std::string cuentaId;
  if (auto r = tx->consultarFila(kBuscarCuenta, {id, id}, [&](const bd::Fila& f) { cuentaId = f.texto(0); }); !r)
    return fallo(r.error());
  // Starts as a success so that a fully paid sale with no receivable, which runs neither branch,
  // passes the check below.
  Resultado<int64_t> cuenta = 0;
  if (c.conSaldo()) {
    // Cutting a payment of 50 to 30 on a sale of 50 leaves 20: a receivable for 20 is opened, or
    // the existing one is reopened with that balance.
    cuenta = cuentaId.empty()
                 ? tx->ejecutar(kAbrirCuentaCorreccion,
                                {nuevoUUID(), id, id, p.sede, cortarUtf8(id, 8), p.clienteId,
                                 p.nombre.empty() ? std::string("Cliente Crédito") : p.nombre, p.cedula, p.telefono,
                                 c.saldo, p.total, p.fechaVenta.empty() ? fecha : p.fechaVenta})
                 : tx->ejecutar(kReabrirCuenta, {c.saldo, cuentaId});
  } else if (!cuentaId.empty()) {
    cuenta = tx->ejecutar(kSaldarCuenta, {cuentaId});
  }
  if (!cuenta) return fallo(cuenta.error());

  const std::string detalle = detalleCorreccion(id, p, c, antes, ahora, !pagos.empty(), *aprobador);
  if (auto r = tx->ejecutar(kAuditarCorreccion, {nuevoUUID(), fecha, *aprobador, detalle, *aprobador}); !r)
    return fallo(r.error());

  // Queued inside the transaction so that the correction and its cloud message are committed
  // together or not at all.
  const auto filaId = encolarPagosVenta(
      *tx, id, {{"estado_pago", c.conSaldo() ? 2 : 1}, {"propina", c.propina}, {"saldo_pendiente", c.saldo}}, aNube,
      fecha);
  if (!filaId) return fallo(filaId.error());

  if (auto r = tx->confirmar(); !r) return fallo(r.error());

  // Waits for the commit, so the cloud is not told of a correction that could still fail; no
  // sending result is examined here.
  serviciosPos(app).enviarDeCola(app, *filaId);
  return {};
}

// For a sale of 40 the empty list gives paid 0, tip 0 and balance 40, and the old payments remain
// only in the audit text.
Resultado<void> DejarFacturaPendiente(App& app, const std::string& pedidoId, const std::string& pin) {
  return ActualizarPagosVentaCompleto(app, pedidoId, {}, pin, 0);
}

}  // namespace tarvo::pos
