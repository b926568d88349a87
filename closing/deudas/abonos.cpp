/*
 * Records customers' payments on their debts, singly, spread over all of a customer's open debts,
 * or for a whole balance at once. Every path ends in pagarUna, where registrar commits the new
 * balance, the payment and its outbox row together. Only after that commit do background tasks try
 * an immediate send to the cloud and open the cash drawer; the public calls add the printed
 * receipt when asked. The payment's id is also its outbox id, which is how a successful send finds
 * the row to mark.
 */
#include "closing/deudas/abonos.h"

#include <date/date.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "closing/deudas/comprobante_abono.h"
#include "closing/deudas/deudas_abiertas.h"
#include "closing/deudas/envio_abono.h"
#include "closing/deudas/listas_deudas.h"
#include "closing/deudas/reglas_deudas.h"
#include "closing/deudas/sentencias_deudas.h"
#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/dinero/dinero.h"
#include "core/nube/destino.h"
#include "core/texto/minusculas.h"
#include "platform/aleatorio.h"
#include "platform/puente/escritura_json.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/cola_nube.h"
#include "pos/metodos_pago/metodos_pago.h"
#include "printing/cola_app.h"
#include "printing/configuracion/printer_config.h"
#include "printing/escpos/imprimir_raw.h"

namespace tarvo::closing::deudas {

namespace {

// The state test leaves alone a row that has already moved on from 'pendiente'.
constexpr std::string_view kMarcarEnviado =
    "UPDATE Sync_Outbox SET estado = 'enviado' WHERE id = ? AND estado = 'pendiente'";
constexpr std::string_view kNombreCajero = "SELECT IFNULL(nombre, '') FROM Usuarios WHERE id = ?";
// The id may be a debt's or an order's. A debt's own id wins; among several debts of one order the
// first by rowid is taken.
constexpr std::string_view kSaldoDe =
    "SELECT monto_adeudado FROM Cuentas_Por_Cobrar WHERE id = ? OR pedido_id = ? "
    "ORDER BY CASE WHEN id = ? THEN 0 ELSE 1 END, rowid LIMIT 1";

constexpr const char* kNoEncontrada = "cuenta por cobrar no encontrada";
// Above this an amount is a typing slip, not a payment.
constexpr double kMontoMaximo = 1e9;

// Filled by position from the eleven columns of kLeerDeuda, so the field order must follow them.
// `saldo` stays at the balance before the payment, and the answer and the receipt use it as the
// previous debt.
struct DeudaLeida {
  std::string id, pedido_id, factura_nube_id, documento, cliente_id, nombre, cedula, telefono;
  double saldo = 0, total = 0;
  std::string sede;
};

// A payment as registered: `aplicado` went to the debt, `vuelto` is handed back to the customer
// and `nuevo` is the balance left.
struct Abono {
  DeudaLeida deuda;
  double aplicado = 0, vuelto = 0, nuevo = 0;
  std::string estado, metodo, referencia, pagoId, payload;
  double tasa = 1;
};

std::string ahoraUTC() {
  return date::format("%Y-%m-%dT%H:%M:%SZ", date::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

// The configured rate plus its adjustment: 36.50 and 0.50 give 37. A sum that is not positive
// becomes 1, so no payment carries a zero or negative rate.
double tasaEfectiva(const ConfigLocal& cfg) {
  const double t = cfg.tasa_bcv_nube + cfg.puntos_ajuste;
  return t > 0 ? t : 1.0;
}

Resultado<void> validarMonto(double monto) {
  // The finite test is needed because NaN compares false with both limits and would pass them.
  // Exactly kMontoMaximo is still accepted.
  if (!std::isfinite(monto) || monto > kMontoMaximo)
    return fallo("el monto a abonar no es un número válido", TipoError::Validacion);
  if (monto <= 0) return fallo("el monto a abonar debe ser mayor a 0", TipoError::Validacion);
  return {};
}

std::string nombreCajero(App& app) {
  const std::string id = recortar(app.CurrentUserID());
  std::string nombre;
  if (!id.empty() && app.db())
    (void)app.db()->consultarFila(kNombreCajero, {id}, [&](const bd::Fila& f) { nombre = f.texto(0); });
  return nombre.empty() ? "Cajero" : nombre;
}

// Unknown counts as queued: the outbox sends the payment either way.
bool ventaAunEnCola(App& app, const std::string& venta) {
  auto db = app.db();
  if (!db) return true;
  auto c = db->prestar();
  return !c || pos::ventaEnCola(*c, venta).value_or(true);
}

// A shortcut, not the only way out: any failure is just logged, because the outbox row is already
// committed. Without a master key or a linked branch nothing is tried. The task owns copies of
// what it sends, since `cfg` and `a` may be gone when it runs; `app` is held by reference and must
// outlive it.
void lanzarEnvioInmediato(App& app, const ConfigLocal& cfg, const Abono& a) {
  if (cfg.master_key.empty() || !sedeVinculada(a.deuda.sede)) return;
  const nube::DestinoNube d = nube::destinoNube(cfg.supabase_url, cfg.supabase_key);
  app.tareas().lanzar("envío de abono", [&app, d, token = cfg.master_key, id = a.pagoId, venta = a.deuda.pedido_id,
                                         payload = a.payload](const SenalParada&) {
    // Applied before its sale's document, the payment would be erased by it:
    // the outbox sends it once the sale has gone.
    if (ventaAunEnCola(app, venta)) {
      logf("[Deudas] Abono guardado localmente, pendiente en Sync_Outbox: su venta aún no llega a la nube");
      return;
    }
    http::Cliente cliente(std::chrono::seconds(5));
    auto r = enviarAbonoCreditoNube(cliente, d.url, d.clave, token, payload);
    if (!r) {
      logf("[Deudas] Abono guardado localmente, pendiente en Sync_Outbox: {}", r.error().mensaje);
      return;
    }
    // The worker may have sent and deleted it already.
    if (auto db = app.db()) (void)db->ejecutar(kMarcarEnviado, {id});
  });
}

// The drawer opens for any method whose name contains "efectivo" in any case, such as "Efectivo
// USD". It hangs from the receipt printer, so with no printer set in either place nothing is
// launched.
void lanzarGaveta(App& app, const ConfigLocal& cfg, const std::string& metodo) {
  if (minusculasUnicode(metodo).find("efectivo") == std::string::npos) return;
  std::string impresora = GetPrinterConfig(app).value_or(PrinterConfig{}).impresora_recibo;
  if (impresora.empty()) impresora = cfg.impresora_recibo;
  if (impresora.empty()) return;
  app.tareas().lanzar("apertura de gaveta", [&app, impresora](const SenalParada&) {
    // The pulse contains a NUL byte, so it is passed with its size; as a C string it would be cut
    // short.
    static constexpr char kPulso[] = {0x1B, 0x70, 0x00, 0x19, 0x19};
    (void)ImprimirRaw(colaDe(app), impresora, std::string_view(kPulso, sizeof kPulso));
  });
}

// Built by position from both kinds of payment, so the order of the fields matters to each caller.
struct DatosComprobante {
  std::string documento, nombre, cedula, telefono;
  double anterior = 0, aplicado = 0, nuevo = 0, vuelto = 0;
  std::string metodo, referencia;
  double tasa = 1;
};

void lanzarComprobante(App& app, DatosComprobante d) {
  // The cashier's name is looked up while the task is being created, so a change of user before it
  // runs does not alter the receipt.
  app.tareas().lanzar("comprobante de abono", [&app, d = std::move(d), cajero = nombreCajero(app)](const SenalParada&) {
    (void)ImprimirComprobanteAbono(app, d.documento, d.nombre, d.cedula, d.telefono, cajero, d.anterior, d.aplicado,
                                   d.nuevo, d.vuelto, d.metodo, d.referencia, d.tasa);
  });
}

Resultado<DeudaLeida> leerDeuda(bd::Enlace& tx, const std::string& id) {
  DeudaLeida d;
  auto r = tx.consultarFila(kLeerDeuda, {id, id, id, id, id}, [&](const bd::Fila& f) {
    d = {f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.texto(4), f.texto(5),
         f.texto(6), f.texto(7), f.real(8),  f.real(9),  f.texto(10)};
  });
  if (!r) return fallo(r.error().envolver(kNoEncontrada));
  if (!*r) return fallo(std::string(kNoEncontrada) + ": no existe una deuda con ese id", TipoError::NoEncontrado);
  return d;
}

// The amount is what was applied to the debt, without the change. abonosPendientes recognises a
// waiting payment by the ids in this text, so `pedido_id` and `factura_nube_id` have to stay in
// it.
std::string payloadAbono(const Abono& a, const std::string& fecha) {
  // nlohmann::json keeps its keys in alphabetical order.
  const nlohmann::json p = {{"pago_id", a.pagoId},
                            {"deuda_id", a.deuda.id},
                            {"pedido_id", a.deuda.pedido_id},
                            {"factura_nube_id", a.deuda.factura_nube_id},
                            {"sede_id", a.deuda.sede},
                            {"monto_usd", a.aplicado},
                            {"nuevo_saldo", a.nuevo},
                            {"metodo_pago", a.metodo},
                            {"referencia", a.referencia},
                            {"tasa_cambio", a.tasa},
                            {"fecha_pago", fecha}};
  return puente::escribirJson(p);
}

// The read, the checks and every write in one transaction: two payments on
// one debt at once each start from the balance the other left, and the
// outbox row cannot be lost while the payment stands.
Resultado<Abono> registrar(App& app, const ConfigLocal& cfg, const std::string& id, double monto, std::string metodo,
                           std::string referencia) {
  if (auto v = validarMonto(monto); !v) return fallo(v.error());
  metodo = recortar(metodo);
  referencia = recortar(referencia);
  // A blank method becomes dollars in cash before the known-method check, so the default has to
  // pass that check too.
  if (metodo.empty()) metodo = "Efectivo USD";
  if (auto v = pos::exigirMetodoConocido(app, metodo); !v) return fallo(v.error());

  auto db = app.db();
  if (!db) return fallo("base de datos no abierta", TipoError::Cerrado);
  auto tx = db->transaccion();
  if (!tx) return fallo(tx.error().envolver("error registrando abono"));
  auto deuda = leerDeuda(*tx, id);
  if (!deuda) return fallo(deuda.error());
  // Tested on the balance read inside the transaction. Without it, 10 paid on a debt settled a
  // moment ago would record a payment of 0 with 10 of change.
  if (deuda->saldo <= 0) return fallo("esta deuda ya se encuentra saldada", TipoError::Validacion);
  // A debt without a branch takes the configured one, which then reaches the debt's row, the
  // order's, the payload and the test for the immediate send.
  if (deuda->sede.empty()) deuda->sede = recortar(cfg.sede_id);

  Abono a;
  a.deuda = std::move(*deuda);
  a.metodo = std::move(metodo);
  a.referencia = std::move(referencia);
  a.tasa = tasaEfectiva(cfg);
  const double saldo = a.deuda.saldo;
  // Anything over the balance is change, not credit. Paying 50 on 42.30 applies 42.30 and returns
  // 7.70; paying 20 applies it all and leaves 22.30.
  if (monto > saldo) {
    a.vuelto = round2(monto - saldo);
    a.aplicado = saldo;
  } else {
    a.aplicado = monto;
  }
  a.nuevo = round2(saldo - a.aplicado);
  // Less than a cent left counts as nothing owed. The state on the next line depends on this exact
  // zero.
  if (a.nuevo < 0.01) a.nuevo = 0;
  a.estado = a.nuevo == 0 ? "pagado" : "pendiente";
  a.pagoId = nuevoUUID();
  // One stamp serves the payload, the order and the payment, so the local rows and the cloud's
  // copy agree on the time.
  const std::string fecha = ahoraUTC();
  a.payload = payloadAbono(a, fecha);

  // The results of the first two statements are not checked. From kAbonarDeuda on, any failure
  // returns before confirmar, so nothing of the payment is committed.
  const DeudaLeida& d = a.deuda;
  (void)tx->ejecutar(kUsuarioSistemaDeudas);
  (void)tx->ejecutar(kPedidoDeAbono, {d.pedido_id, d.sede, d.cliente_id, d.nombre, d.cedula, d.telefono, d.total,
                                      fecha, fecha});
  if (auto r = tx->ejecutar(kAbonarDeuda, {a.nuevo, a.estado, d.sede, d.id}); !r)
    return fallo(r.error().envolver("error registrando abono"));
  if (auto r = tx->ejecutar(kPagoAbono, {a.pagoId, d.pedido_id, a.metodo, a.aplicado, fecha, a.referencia}); !r)
    return fallo(r.error().envolver("error registrando abono"));
  if (auto r = pos::encolarConId(*tx, a.pagoId, "abono_credito", "INSERT", a.payload); !r)
    return fallo(r.error().envolver("error registrando abono"));
  if (auto r = tx->confirmar(); !r) return fallo(r.error().envolver("error registrando abono"));
  return a;
}

// Everything after the commit; none of it can fail the payment.
void despuesDelAbono(App& app, const ConfigLocal& cfg, const Abono& a) {
  lanzarEnvioInmediato(app, cfg, a);
  lanzarGaveta(app, cfg, a.metodo);
}

// The tasks start only for a committed payment; a refused one returns its error with no drawer,
// send or other effect.
Resultado<Abono> pagarUna(App& app, const ConfigLocal& cfg, const std::string& id, double monto, std::string metodo,
                          std::string referencia) {
  auto a = registrar(app, cfg, id, monto, std::move(metodo), std::move(referencia));
  if (a) despuesDelAbono(app, cfg, *a);
  return a;
}

}  // namespace

Resultado<nlohmann::json> RegistrarPagoDeuda(App& app, const std::string& deuda, double monto, std::string metodo,
                                             std::string referencia, bool imprimir) {
  // Checked before the settings are read, so a bad amount does not cost a visit to the credential
  // store.
  if (auto v = validarMonto(monto); !v) return fallo(v.error());
  const ConfigLocal cfg = GetConfig(app).value_or(ConfigLocal{});
  auto a = pagarUna(app, cfg, deuda, monto, std::move(metodo), std::move(referencia));
  if (!a) return fallo(a.error());
  const DeudaLeida& d = a->deuda;
  if (imprimir)
    lanzarComprobante(app, {d.documento, d.nombre, d.cedula, d.telefono, d.saldo, a->aplicado, a->nuevo, a->vuelto,
                            a->metodo, a->referencia, a->tasa});
  // `sincronizado_nube` is false because the send runs in the background and its outcome is not
  // known when the answer is built.
  return nlohmann::json{{"ok", true},
                        {"deuda_id", d.id},
                        {"pedido_id", d.pedido_id},
                        {"numero_documento", d.documento},
                        {"deuda_anterior", d.saldo},
                        {"monto_abonado", a->aplicado},
                        {"nuevo_saldo", a->nuevo},
                        {"vuelto_usd", a->vuelto},
                        {"estado", a->estado},
                        {"sincronizado_nube", false}};
}

// Spreads one amount over the customer's debts until it runs out: 100 on debts of 30, 50 and 40
// pays 30, 50 and 20, leaving 20 owed. Each debt is its own transaction, so one that fails is
// skipped, its share stays available for the next, and the payments already made stand.
Resultado<nlohmann::json> RegistrarAbonoGlobalSede(App& app, const std::string& clave, const std::string& nombre,
                                                   double monto, std::string metodo, std::string referencia,
                                                   bool imprimir) {
  if (auto v = validarMonto(monto); !v) return fallo(v.error());
  // Read once for the list and every payment: each read also opens the
  // credential store.
  const ConfigLocal cfg = GetConfig(app).value_or(ConfigLocal{});
  nlohmann::json deudas = detalleDeudaClienteSinProductos(app, {recortar(cfg.sede_id), cfg.master_key}, clave, nombre);
  if (deudas.empty()) return fallo("el cliente no tiene facturas pendientes en esta sede", TipoError::Validacion);
  // Oldest first by the stored text.
  std::stable_sort(deudas.begin(), deudas.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
    // Text order equals time order only while the dates share one format. A debt without a date
    // goes first, and equal dates keep the list's order.
    return a.value("fecha_venta", "") < b.value("fecha_venta", "");
  });
  // Summed before any payment, over every debt listed, including those too small for the loop to
  // pay.
  double anterior = 0;
  for (const auto& d : deudas) anterior += d.value("monto_adeudado", 0.0);

  double restante = monto, aplicado = 0;
  int afectadas = 0, conDocumento = 0;
  std::string documento;
  for (const auto& d : deudas) {
    if (restante <= kSaldoMinimo) break;
    const double saldo = d.value("monto_adeudado", 0.0);
    const std::string id = d.value("id", "");
    if (saldo <= kSaldoMinimo || id.empty()) continue;
    // `metodo` and `referencia` are copied, not moved, because the next debt needs them too.
    auto pago = pagarUna(app, cfg, id, std::min(restante, saldo), metodo, referencia);
    if (!pago) continue;
    // registrar reads the balance afresh and may apply less than asked if the debt shrank after
    // the list was made, so what it applied is subtracted, not the share requested.
    const double abonado = pago->aplicado;
    restante = std::max(0.0, round2(restante - abonado));
    aplicado += abonado;
    ++afectadas;
    // Remembers the last document number and how many there were: the receipt shows the number
    // when exactly one payment had one, otherwise a label such as "GLOBAL (3 FAC)".
    if (const std::string& doc = pago->deuda.documento; !doc.empty()) {
      documento = doc;
      ++conDocumento;
    }
  }
  const double vuelto = monto > anterior ? round2(monto - anterior) : 0.0;
  // Taken from what was really applied, so debts that were skipped remain in the balance shown.
  const double nuevo = std::max(0.0, round2(anterior - aplicado));

  // If no debt took any money there is nothing to certify, and no receipt is printed.
  if (imprimir && aplicado > 0) {
    lanzarComprobante(app, {conDocumento == 1 ? documento : fmt::format("GLOBAL ({} FAC)", afectadas), nombre, "", "",
                            anterior, aplicado, nuevo, vuelto, recortar(metodo).empty() ? "Efectivo USD" : recortar(metodo),
                            recortar(referencia), tasaEfectiva(cfg)});
  }
  return nlohmann::json{{"ok", true},          {"facturas_afectadas", afectadas}, {"deuda_anterior", anterior},
                        {"monto_abonado", aplicado}, {"nuevo_saldo", nuevo},     {"vuelto_usd", vuelto}};
}

// Settles by paying the whole balance as dollars in cash, without a receipt, so the debt gets a
// payment row and an outbox entry like any other. A balance of 0 is refused by validarMonto. The
// balance is read before the payment's transaction; if another payment lands in between, registrar
// still applies no more than what is then owed.
Resultado<void> MarcarCuentaPagada(App& app, const std::string& id) {
  double saldo = 0;
  auto db = app.db();
  if (!db) return fallo("base de datos no abierta", TipoError::Cerrado);
  auto r = db->consultarFila(kSaldoDe, {id, id, id}, [&](const bd::Fila& f) { saldo = f.real(0); });
  if (!r) return fallo(r.error().envolver(kNoEncontrada));
  if (!*r) return fallo(std::string(kNoEncontrada) + ": no existe una deuda con ese id", TipoError::NoEncontrado);
  auto pago = RegistrarPagoDeuda(app, id, saldo, "Efectivo USD", "", false);
  if (!pago) return fallo(pago.error());
  return {};
}

}  // namespace tarvo::closing::deudas
