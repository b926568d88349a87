/*
 * Turns an open account into a finished sale under the same order id. It reads the account, its
 * lines and its recorded payments, fills in a payment when none is stored, derives the amount
 * paid, the rate and the discount, and passes it all to the sale finish. Refusals for a missing or
 * voided order come before any of that, and the page is notified only after the sale succeeds.
 */
#include "orders/liberacion/liberar_mesa.h"

#include <algorithm>

#include "core/app/app.h"
#include "core/dinero/dinero.h"
#include "orders/cuentas/lectura_cuentas.h"
#include "pos/base_datos_pos.h"
#include "pos/venta/finalizar_venta.h"
#include "pos/venta/sentencias_venta.h"

namespace tarvo::orders {

namespace {

// The columns are read by position in liberarMesaPagada, so a column added or moved here must be
// matched there.
constexpr std::string_view kCuentaALiberar =
    "SELECT IFNULL(sede_id, ''), IFNULL(usuario_id, 'cajero-1'), IFNULL(cliente_id, ''), "
    "IFNULL(nombre_eventual, ''), IFNULL(cliente_cedula, ''), IFNULL(cliente_telefono, ''), "
    "IFNULL(mesero_nombre, 'Mesero'), IFNULL(total, 0), IFNULL(propina, 0), IFNULL(saldo_pendiente, 0), "
    "IFNULL(descuento, 0), IFNULL(estado, '') FROM Pedidos WHERE id = ?";

constexpr std::string_view kPagosALiberar =
    "SELECT IFNULL(tipo_pago, 'Pago Móvil'), IFNULL(monto, 0), IFNULL(referencia, ''), "
    "IFNULL(cuenta_receptora_alias, ''), IFNULL(comprobante_url, ''), IFNULL(verificado, 0) "
    "FROM Pagos_Pedido WHERE pedido_id = ? ORDER BY rowid";

// Below this the saldo counts as settled, and a credit leaves this much slack.
constexpr double kSaldoSaldado = 0.005;
constexpr double kHolguraCredito = 0.05;

// Filled by position from a braced list: the eight texts first, then the four amounts. That is why
// estado, column 11 of the query, is given eighth.
struct CuentaALiberar {
  std::string sede, usuario, cliente, nombre, cedula, telefono, mesero, estado;
  double total = 0, propina = 0, saldo = 0, descuento = 0;
};

std::vector<pos::Pago> pagosGuardados(bd::Pool& db, const std::string& id) {
  std::vector<pos::Pago> pagos;
  auto r = db.consultar(kPagosALiberar, {id}, [&](const bd::Fila& f) {
    pos::Pago p;
    p.tipo_pago = f.texto(0);
    p.monto = f.real(1);
    p.referencia = f.texto(2);
    p.cuenta_receptora_alias = f.texto(3);
    p.comprobante_url = f.texto(4);
    p.verificado = f.logico(5);
    pagos.push_back(std::move(p));
  });
  // Rows gathered before a failure are dropped, so the caller gets the full list or an empty one,
  // never a part.
  if (!r) pagos.clear();
  return pagos;
}

pos::Pago pagoEnMesa(const CuentaALiberar& c) {
  const double cobrar = c.total + c.propina;
  // With total 100 and tip 10 the charge is 110: a saldo of 109.97 is still wholly unpaid and
  // becomes credit, while a saldo of 0 becomes a payment made at the table.
  const bool sinPagar = c.saldo >= cobrar - kHolguraCredito;
  return pos::Pago{.tipo_pago = sinPagar ? "Crédito" : "Pago Móvil",
                   .monto = cobrar,
                   .referencia = sinPagar ? "CREDITO_MESA" : "PAGADO_EN_MESA",
                   .verificado = true};
}

double descuentoDeVenta(const CuentaALiberar& c, const std::vector<pos::ItemCarrito>& lineas) {
  double deLineas = 0, bruto = 0;
  for (const auto& l : lineas) {
    deLineas += l.descuento;
    bruto += l.cantidad * l.precio_unitario;
  }
  // Lines worth 25 against a total of 22 show a reduction of 3, even if the lines declare only 1.
  // The largest figure is taken, not the sum, since they may describe the same discount.
  if (bruto > c.total + 0.005) deLineas = std::max(deLineas, round2(bruto - c.total));
  return std::max(deLineas, c.descuento);
}

}  // namespace

// The variant without a hook: an empty conLaVenta adds nothing to the sale's transaction.
Resultado<std::string> LiberarMesaPagada(App& app, std::string pedidoId) { return liberarMesaPagada(app, pedidoId, {}); }

Resultado<std::string> liberarMesaPagada(App& app, const std::string& pedidoId, const pos::ConLaVenta& conLaVenta) {
  auto pool = pos::baseDatos(app);
  if (!pool) return fallo(pool.error().envolver("pedido no encontrado"));
  bd::Pool& db = **pool;

  CuentaALiberar c;
  auto leida = db.consultarFila(kCuentaALiberar, {pedidoId}, [&](const bd::Fila& f) {
    c = {f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.texto(4), f.texto(5), f.texto(6), f.texto(11),
         f.real(7),  f.real(8),  f.real(9),  f.real(10)};
  });
  if (!leida) return fallo(leida.error().envolver("pedido no encontrado"));
  if (!*leida) return fallo(Error{"pedido no encontrado: no existe el pedido " + pedidoId, TipoError::NoEncontrado});
  if (c.estado == "anulado")
    return fallo(Error{"la cuenta fue anulada y no se puede liberar", TipoError::Validacion});

  auto lineas = ObtenerDetallesPedido(app, pedidoId);
  auto pagos = pagosGuardados(db, pedidoId);
  if (pagos.empty()) pagos.push_back(pagoEnMesa(c));

  double pagado = 0;
  for (const auto& p : pagos) pagado += p.monto;
  // Stored payments may add up to 0 on a settled account. With total 40, tip 4 and saldo 0, the
  // amount paid is then taken as 44.
  if (pagado <= 0 && c.saldo < kSaldoSaldado) pagado = c.total + c.propina;

  // The rate alone, with the sale's own one-statement read: the whole
  // settings record costs more than the rest of the release's reads.
  double tasa = 0;
  (void)db.consultarFila(pos::kAjustesVenta, {}, [&](const bd::Fila& f) { tasa = f.real(0) + f.real(1); });
  // A failed read, a missing row or a rate that is not positive ends up as 1, so the sale never
  // receives zero.
  if (tasa <= 0) tasa = 1;

  const double descuento = descuentoDeVenta(c, lineas);
  // The lines and payments are moved away here, so the discount and the amount paid must be
  // computed beforehand.
  auto id = pos::finalizarVentaCon(app, pedidoId, c.sede, c.usuario, c.cliente, c.nombre, c.cedula, c.telefono,
                                   c.mesero, std::move(lineas), std::move(pagos), c.total, pagado, tasa, descuento,
                                   c.propina, conLaVenta);
  if (!id) return fallo(id.error());
  app.emitir("mesas_actualizadas", nullptr);
  return id;
}

}  // namespace tarvo::orders
