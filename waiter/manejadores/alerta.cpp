/*
 * Handles a waiter's payment alert. If the comment says the table has paid and its account is
 * found, the payment is stored locally; otherwise the alert is shown and marked received.
 * valoresDeAlerta reads the amounts, liquidacionDeCuenta works out the new balance without
 * touching the database, and liquidarEnMesa writes it inside the transaction that liquidarUnaVez
 * opens and commits. Uploads, screen events and the cloud acknowledgement for a settlement start
 * after that commit.
 */
#include "waiter/manejadores/alerta.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/app/app.h"
#include "core/app/punto_caida.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/dinero/dinero.h"
#include "core/texto/limites.h"
#include "core/texto/utf8.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "platform/aleatorio.h"
#include "platform/registro.h"
#include "platform/texto.h"
#include "pos/metodos_pago/metodo_credito.h"
#include "pos/servicios_pos.h"
#include "pos/venta/sentencias_venta.h"
#include "sync/salida/trabajador.h"
#include "waiter/manejadores/sentencias_alerta.h"
#include "waiter/recepcion/acuse.h"

namespace tarvo::waiter {

namespace {

// A payment this close to the balance settles it; a tip it cannot cover is cut.
constexpr double kHolguraPago = 0.05;
// Half a cent: a smaller credit would show as 0.00, so no debt is recorded for it.
constexpr double kCentavoDeuda = 0.005;

bool tieneTexto(std::string_view s, std::string_view parte) { return s.find(parte) != std::string_view::npos; }

// A decimal with a point, the whole text; anything else is 0.
double numeroDeMarcador(std::string_view v) {
  double x = 0;
  auto [fin, ec] = std::from_chars(v.data(), v.data() + v.size(), x, std::chars_format::fixed);
  // from_chars also reads "inf" and "nan", which is why the finite test is needed on top of the
  // end check.
  if (ec != std::errc() || fin != v.data() + v.size() || !std::isfinite(x)) return 0;
  return x;
}

// Takes the word after the first "Ref:", so "Ref: 12345 mesa 4" gives "12345". With no blank after
// it, the rest of the comment is the reference.
std::string referenciaDeComentario(std::string_view comentario) {
  auto i = comentario.find("Ref:");
  if (i == std::string_view::npos) return "";
  auto resto = recortarEspacios(comentario.substr(i + 4));
  return std::string(resto.substr(0, resto.find_first_of(" \t\n\r\v\f")));
}

// The amounts the cashier's sale would take, whether from the fields or
// from the markers.
Resultado<void> validarValoresAlerta(const ValoresAlerta& v) {
  if (auto r = validarImporte("monto_pago", v.monto); !r) return r;
  return validarImporte("importe de la propina", v.propina);
}

}  // namespace

// The request's own fields come first; the markers in the comment fill in what they leave blank or
// not above 0.
ValoresAlerta valoresDeAlerta(const ComandaRemota& c) {
  const std::string& com = c.comentario_general;
  ValoresAlerta v;
  v.propina = c.propina;
  // Written as !(x > 0) so that a NaN falls through to the marker too, which x <= 0 would not do.
  if (!(v.propina > 0))
    if (auto m = valorMarcador(com, "[PROPINA:"); m && !m->empty()) v.propina = numeroDeMarcador(*m);
  v.propina = std::max(0.0, v.propina);
  v.monto = c.monto_pago;
  if (!(v.monto > 0))
    if (auto m = valorMarcador(com, "[MONTO_USD:"); m && !m->empty()) v.monto = numeroDeMarcador(*m);
  // The comment test is case-sensitive and matches "CREDITO" anywhere in the text.
  v.credito = pos::esMetodoCredito(c.metodo_pago_sugerido) || tieneTexto(com, "CREDITO");
  v.referencia = referenciaDeComentario(com);
  v.cuenta_receptora = recortar(c.cuenta_receptora_alias);
  if (v.cuenta_receptora.empty()) v.cuenta_receptora = valorMarcador(com, "[Cuenta:").value_or("");
  v.verificado = c.verificado_banco || tieneTexto(com, "[VERIFICADO EN BANCO]");
  v.comprobante = recortar(c.comprobante_url);
  return v;
}

LiquidacionMesa liquidacionDeCuenta(const CuentaEncontrada& cuenta, const ValoresAlerta& v) {
  // total_pagado includes earlier tips, so they are taken out before comparing with the bill:
  // total 20, paid 12 of which 2 is tip, leaves 20 - 10 = 10.
  const double saldo = std::max(0.0, round2(cuenta.total - std::max(0.0, cuenta.total_pagado - cuenta.propina)));
  LiquidacionMesa l;
  // With no amount given, the waiter is taken to have collected the balance plus the tip: 10 + 1 =
  // 11.
  l.cobrado = v.monto > 0 ? v.monto : saldo + v.propina;
  double propina = v.propina;
  // On a balance of 10 with a tip of 1, a payment of 10.50 cuts the tip to 0.50, because 11 >
  // 10.55. A payment of 10.96 keeps the full 1, and one below the balance leaves no tip.
  if (propina > 0 && saldo + propina > l.cobrado + kHolguraPago) propina = std::max(0.0, round2(l.cobrado - saldo));
  l.propina = round2(propina + cuenta.propina);
  // A credit brings in no money, so the paid total stays as it was and the amount becomes the
  // balance owed.
  l.total_pagado = v.credito ? cuenta.total_pagado : round2(cuenta.total_pagado + l.cobrado);
  if (v.credito) {
    l.saldo = l.cobrado;
  } else {
    // Following the same account, 10.50 makes 22.50 paid with 2.50 in tips, so 20 - 20 = 0. A
    // payment of 6 without tip makes 18 paid with 2 in tips and leaves 4.
    l.saldo = std::max(0.0, round2(cuenta.total - std::max(0.0, l.total_pagado - l.propina)));
    // Set to exactly 0 because the state below is chosen by comparing with 0.
    if (l.saldo <= kHolguraPago) l.saldo = 0;
  }
  // A credit closes the table although it has a balance, and an account already paid at the table
  // is not reopened.
  l.estado_mesa = l.saldo == 0 || v.credito || cuenta.estado_mesa == "PAGADA_EN_MESA" ? "PAGADA_EN_MESA" : "ABIERTA";
  return l;
}

// Writes through the caller's transaction and leaves the commit to it. After an error the caller
// must not commit, or the account could change without its payment row.
Resultado<LiquidacionMesa> liquidarEnMesa(bd::Enlace& db, App& app, const ComandaRemota& c,
                                          const CuentaEncontrada& cuenta, const std::string& sede) {
  const ValoresAlerta v = valoresDeAlerta(c);
  if (auto r = validarValoresAlerta(v); !r) return fallo(r.error());
  const LiquidacionMesa l = liquidacionDeCuenta(cuenta, v);
  const std::string mesero = recortar(c.mesero_nombre);
  auto cuentaPagada =
      db.ejecutar(kActualizarCuentaPagada, {l.estado_mesa, l.total_pagado, l.saldo, l.propina, mesero, mesero, cuenta.id});
  if (!cuentaPagada) return fallo(cuentaPagada.error());
  const std::string ahora = ahoraEmpresaRFC3339(app);
  if (l.pagadaEnMesa()) {
    if (auto r = db.ejecutar(kCerrarCuentaPagada, {ahora, cuenta.id}); !r) return fallo(r.error());
    // A credit leaves its amount as a debt tied to the account, in the same transaction as the
    // closing.
    if (v.credito && l.saldo >= kCentavoDeuda)
      if (auto r = db.ejecutar(kDeudaEnMesa, {nuevoUUID(), cuenta.id, sede, cortarUtf8(cuenta.id, 8),
                                              c.cliente_nombre, l.saldo, cuenta.total, ahora});
          !r)
        return fallo(r.error());
  }
  // A credit gets a payment row too, under its own method, even though the paid total did not
  // grow.
  if (l.cobrado > 0) {
    auto r = db.ejecutar(pos::kInsertarPago, {nuevoUUID(), cuenta.id, c.metodo_pago_sugerido, l.cobrado, ahora,
                                              v.referencia, v.cuenta_receptora, v.comprobante, v.verificado});
    // Second attempt with a statement that leaves out the receipt link; the settlement fails only
    // if this one does too.
    if (!r)
      r = db.ejecutar(kPagoSinComprobante, {nuevoUUID(), cuenta.id, c.metodo_pago_sugerido, l.cobrado, ahora,
                                            v.referencia, v.cuenta_receptora, v.verificado});
    if (!r) return fallo(r.error());
  }
  return l;
}

namespace {

// The settlement and the handled mark in one commit: a request handled
// again after a crash finds the mark and pays nothing twice. `no`: nothing
// was stored and the request stays pending for the next run.
enum class Liquidada { no, si, yaManejada, rechazada };

// `l` is filled in only when the result is `si`; for the other results the caller must not use it.
Liquidada liquidarUnaVez(App& app, const ComandaRemota& c, const CuentaEncontrada& cuenta, LiquidacionMesa& l) {
  // Checked before the transaction opens: the same amounts would fail again on the next run, so
  // the request is rejected instead of staying pending.
  if (auto v = validarValoresAlerta(valoresDeAlerta(c)); !v) {
    rechazarComanda(app, c.id, v.error().mensaje);
    return Liquidada::rechazada;
  }
  auto db = app.db();
  if (!db || !asegurarColumnaManejado(app)) return Liquidada::no;
  const std::string sede = recortar(GetConfig(app).value_or(ConfigLocal{}).sede_id);
  auto tx = db->transaccion();
  if (!tx) {
    logf("[MeseroSync] Error registrando pago en mesa {}: {}", c.mesa_identificador, tx.error().mensaje);
    return Liquidada::no;
  }
  auto mia = reclamarComanda(*tx, c);
  if (!mia) {
    logf("[MeseroSync] Error registrando pago en mesa {}: {}", c.mesa_identificador, mia.error().mensaje);
    return Liquidada::no;
  }
  // Another run has already claimed this request, so it returns without writing a payment or
  // committing.
  if (!*mia) return Liquidada::yaManejada;
  auto r = liquidarEnMesa(*tx, app, c, cuenta, sede);
  if (!r) {
    logf("[MeseroSync] Error registrando pago en mesa {}: {}", c.mesa_identificador, r.error().mensaje);
    return Liquidada::no;
  }
  puntoDeCaida("pago-aplicado");
  if (auto ok = tx->confirmar(); !ok) {
    logf("[MeseroSync] Error registrando pago en mesa {}: {}", c.mesa_identificador, ok.error().mensaje);
    return Liquidada::no;
  }
  puntoDeCaida("pago-confirmado");
  // Copied after the commit, so the caller does not act on figures that were not stored.
  l = *r;
  return Liquidada::si;
}

}  // namespace

void manejarAlertaPago(App& app, const ComandaRemota& c) {
  if (tieneTexto(c.comentario_general, "[PAGADO EN MESA]")) {
    if (auto cuenta = buscarCuentaDeComanda(app, c, ClaseSolicitud::alerta)) {
      LiquidacionMesa l;
      switch (liquidarUnaVez(app, c, *cuenta, l)) {
        case Liquidada::no:
        // Neither case raises the cashier's alert from here: `no` waits for the next run and
        // `rechazada` has already been answered.
        case Liquidada::rechazada:
          return;
        case Liquidada::yaManejada:
          // The payment is already stored, so only the acknowledgement is repeated, in case an
          // earlier one did not reach the cloud.
          acusarComandaEnNube(app, c.id);
          return;
        case Liquidada::si:
          break;
      }
      // Only now: a reconciliation that read the settled account before its
      // payment existed would upload the sale with a made-up method.
      if (l.pagadaEnMesa())
        app.tareas().lanzar("ventas pendientes tras pago en mesa", [&app](const SenalParada&) {
          sync::salida::estadoSalida(app).SincronizarVentasPendientes(app);
        });
      // The id is copied because `cuenta` is gone once this function returns. The live row is
      // refreshed after partial payments as well as full ones.
      app.tareas().lanzar("cuenta abierta en vivo", [&app, id = cuenta->id](const SenalParada&) {
        pos::serviciosPos(app).sincronizarCuentaAbiertaEnVivo(app, id);
      });
      app.emitir("mesas_actualizadas", nullptr);
      emitirAlertaPago(app, c.mesa_identificador, c.mesero_nombre, c.cliente_nombre, c.metodo_pago_sugerido, c.id,
                       l.pagadaEnMesa());
      acusarComandaEnNube(app, c.id);
      return;
    }
  }
  // Reached when the comment lacks the marker or no account matches. No payment is stored on this
  // path; the last argument still tells whether the waiter reported it as paid.
  emitirAlertaPago(app, c.mesa_identificador, c.mesero_nombre, c.cliente_nombre, c.metodo_pago_sugerido, c.id,
                   tieneTexto(c.comentario_general, "[PAGADO EN MESA]"));
  marcarComandaRecibida(app, c.id);
}

}  // namespace tarvo::waiter
