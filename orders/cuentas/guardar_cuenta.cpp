/*
 * Saves an open account with its lines, its kitchen jobs and its cloud row in one transaction, and
 * starts the follow-up tasks only once that has been committed. The public entry points pack their
 * arguments into DatosCuenta and go through guardarYLanzar. guardarCuenta first resolves products
 * and settings on a lease of its own, then opens the transaction, reads the stored account, and
 * only then overwrites it. The kitchen jobs are written beside the lines they print, so neither is
 * committed without the other.
 */
#include "orders/cuentas/guardar_cuenta.h"

#include <algorithm>
#include <chrono>

#include "core/app/app.h"
#include "core/dinero/dinero.h"
#include "core/nube/empresa.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "core/zona_horaria/marcas_tiempo.h"
#include "orders/cocina/trabajos_cocina.h"
#include "orders/cuentas/cuenta_nube.h"
#include "orders/cuentas/marca_maquina.h"
#include "orders/cuentas/sentencias_cuenta.h"
#include "platform/aleatorio.h"
#include "platform/texto.h"
#include "pos/base_datos_pos.h"
#include "pos/cola_nube.h"
#include "pos/resolucion/insertar_detalle.h"
#include "pos/resolucion/resolver_producto.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo::orders {

namespace {

constexpr std::string_view kContextoCuenta = "error guardando comanda";
// A remainder up to this much counts as paid, provided something has been paid.
constexpr double kToleranciaPagada = 0.02;

bool esRondaMesero(const std::string& usuarioId) { return usuarioId.starts_with("mesero-"); }

// The account as stored before this save; a new account leaves the zeros and empty texts.
struct Guardado {
  double pagado = 0, propina = 0;
  std::string estado, mesero;
};

struct Saldo {
  double propina = 0, saldo = 0;
  std::string estadoMesa;
};

// The stored payment includes the tip, so the tip is taken off before comparing with the total.
// With total 100, paid 110 and tip 10, 110 - 10 = 100 leaves 0 and the table is paid. With total
// 100, paid 99.99 and no tip, the 0.01 left is within the tolerance and also becomes 0.
Saldo calcularSaldo(const Guardado& g, double total, double propina, bool rondaMesero) {
  Saldo s;
  // A waiter's round that brings no tip keeps the stored one instead of erasing it.
  s.propina = (rondaMesero && propina == 0 && g.propina > 0) ? g.propina : propina;
  const double pagado = std::max(0.0, g.pagado - s.propina);
  s.saldo = std::max(0.0, round2(total - pagado));
  if (s.saldo <= kToleranciaPagada && g.pagado > 0) s.saldo = 0;
  // Must follow the tolerance, which may just have set the balance to 0. An account with total 0
  // and no payment has no balance either, but stays open.
  s.estadoMesa = (g.pagado > 0 && s.saldo == 0) ? "PAGADA_EN_MESA" : "ABIERTA";
  return s;
}

// Only a waiter's round that sends keeps the stored name over its own.
std::string meseroGuardado(const Guardado& g, const std::string& mesero, bool prefiereGuardado) {
  // A new name is stored trimmed and a stored one goes back as it was; a blank new name does not
  // erase the stored one.
  const std::string nuevo = recortar(mesero);
  if (prefiereGuardado && !recortar(g.mesero).empty()) return g.mesero;
  if (!nuevo.empty()) return nuevo;
  return g.mesero;
}

struct AjustesCuenta {
  std::string empresa;
  std::string fechaCreacion;  // company zone
  std::string fechaApertura;  // the machine's own offset
};

// Read before the transaction, on the lease that resolved the lines: on
// another pooled connection inside it they would wait for its own write
// lock.
AjustesCuenta leerAjustesCuenta(App& app, bd::Prestamo& c) {
  // A failed read is not an error here: the company then comes from the cache and the zone from
  // its default.
  AjustesCuenta a;
  std::string zona;
  (void)c.consultarFila(kAjustesCuenta, {}, [&](const bd::Fila& f) {
    a.empresa = f.texto(0);
    zona = f.texto(1);
  });
  if (a.empresa.empty()) a.empresa = nube::cacheEmpresa(app).leer();
  // One instant serves both marks, so they name the same moment even when their offsets differ.
  const auto ahora = std::chrono::system_clock::now();
  a.fechaCreacion = marcaRFC3339(enZonaEmpresa(ahora, nombreZonaOPredeterminada(zona)));
  a.fechaApertura = marcaMaquinaRFC3339(ahora);
  return a;
}

}  // namespace

Resultado<TareasCuenta> guardarCuenta(App& app, DatosCuenta d) {
  // Checked before the database is touched, so a bad number of copies changes nothing.
  if (auto v = validarCopias(d.copias); !v) return fallo(v.error());
  auto pool = pos::baseDatos(app);
  if (!pool) return fallo(pool.error().envolver(kContextoCuenta));
  bd::Pool& db = **pool;

  AjustesCuenta ajustes;
  {
    // The block gives the lease up before the transaction opens. The lines are corrected in place,
    // so everything below works with the resolved code and name.
    auto c = db.prestar();
    if (!c) return fallo(c.error().envolver(kContextoCuenta));
    for (auto& l : d.lineas) {
      auto r = pos::resolverProductoLocal(*c, l.producto_id, l.nombre);
      l.producto_id = std::move(r.producto_id);
      l.nombre = std::move(r.nombre);
    }
    ajustes = leerAjustesCuenta(app, *c);
  }

  // From here on every write goes through `tx`, and each error return leaves before `confirmar`.
  auto tx = db.transaccion();
  if (!tx) return fallo(tx.error().envolver(kContextoCuenta));

  const std::string pedidoId = d.id.empty() ? nuevoUUID() : d.id;
  if (d.usuarioId.empty()) d.usuarioId = "cajero-1";
  const bool rondaMesero = esRondaMesero(d.usuarioId);

  // This name stands if the user is not found, and goes with the id to the statement that makes
  // sure the cashier exists.
  std::string cajero = "Cajero";
  (void)tx->consultarFila(kNombreCajeroCuenta, {d.usuarioId}, [&](const bd::Fila& f) { cajero = f.texto(0); });
  (void)tx->ejecutar(kAsegurarCajeroCuenta, {d.usuarioId, cajero});

  // Stays 0 when nothing is sent. Otherwise it follows the account's last round: after 3 comes 4,
  // and a new account starts at 1. It is read inside the transaction that stores it.
  int64_t numeroRonda = 0;
  if (d.enviarRonda) {
    int64_t ultima = 0;
    (void)tx->consultarFila(kUltimaRonda, {pedidoId}, [&](const bd::Fila& f) { ultima = f.entero(0); });
    numeroRonda = ultima + 1;
  }

  // Has to come before kGuardarCuenta: the balance, the waiter and the cancellations are judged by
  // the account as it was.
  Guardado g;
  (void)tx->consultarFila(kCuentaGuardada, {pedidoId}, [&](const bd::Fila& f) {
    g.pagado = f.real(0);
    g.propina = f.real(1);
    g.estado = f.texto(2);
    g.mesero = f.texto(3);
  });
  const Saldo s = calcularSaldo(g, d.total, d.propina, rondaMesero);
  const std::string mesero = meseroGuardado(g, d.mesero, d.enviarRonda && rondaMesero);

  if (auto r = tx->ejecutar(kGuardarCuenta, {pedidoId, d.sedeId, d.usuarioId, d.clienteId, d.nombre, d.cedula,
                                             d.telefono, mesero, d.total, s.propina, s.saldo, s.estadoMesa,
                                             ajustes.fechaCreacion});
      !r)
    return fallo(r.error().envolver(kContextoCuenta));
  const std::string meseroEfectivo = recortar(mesero).empty() ? d.mesero : mesero;

  TareasCuenta t;
  t.pedidoId = pedidoId;
  // Runs before the stored lines are deleted below, while they can still be compared with the new
  // ones.
  t.cancelacion = procesarCancelacionesComanda(*tx, pedidoId, d.lineas, d.nombre, d.mesero, g.estado);

  // A line that cannot be stored fails the save: the account never loses a
  // line while the cashier is told it was saved.
  if (auto r = tx->ejecutar(kBorrarLineasCuenta, {pedidoId}); !r) return fallo(r.error().envolver(kContextoCuenta));
  for (auto& l : d.lineas) {
    // Given before the line is copied for the ticket, so the stored line and the printed one share
    // their id.
    if (l.id.empty()) l.id = nuevoUUID();
    // With round 4 being sent, a printed line keeps its round, or 1 if it had none; an unprinted
    // line gets 4. If nothing is sent, an unprinted line is stored with 0 and waits for a later
    // round.
    int64_t ronda = 0;
    if (l.impreso_cocina) {
      ronda = std::max<int64_t>(1, l.ronda);
    } else if (d.enviarRonda) {
      ronda = numeroRonda;
      // Only the ticket's copy carries the new number; the line itself keeps its old one, and the
      // insert gets the round as a separate argument.
      pos::ItemCarrito nueva = l;
      nueva.ronda = numeroRonda;
      t.ronda.push_back(std::move(nueva));
    }
    if (auto r = pos::insertarDetallePedidoTx(*tx, l.id, pedidoId, ronda, l); !r)
      return fallo(r.error().envolver(kContextoCuenta));
  }

  // The kitchen's tickets are promised with the lines they print.
  if (const auto& c = t.cancelacion; !c.lineas.empty())
    if (auto r = anotarTrabajoCocina(*tx, {TipoTrabajoCocina::Cancelacion, c.pedidoId, 0, 0, c.mesa, c.mesero, c.lineas,
                                           false});
        !r)
      return fallo(r.error().envolver(kContextoCuenta));
  // Noted after the cancellation, and pending jobs run in order of id, so the kitchen hears what
  // to drop before what to prepare. The last value leaves the screens out for a waiter's round.
  if (!t.ronda.empty())
    if (auto r = anotarTrabajoCocina(*tx, {TipoTrabajoCocina::Ronda, pedidoId, numeroRonda, d.copias, d.nombre,
                                           d.mesero, t.ronda, rondaMesero});
        !r)
      return fallo(r.error().envolver(kContextoCuenta));

  // Without a company the account is saved but no cloud row is queued. A failure to queue does not
  // fail the save either. `lineas` only points at `d.lineas`, which must stay in place until the
  // row is built.
  if (!ajustes.empresa.empty()) {
    CuentaAbiertaNube c{.id = pedidoId,
                        .empresa_id = ajustes.empresa,
                        .sede_id = d.sedeId,
                        .nombre_cuenta = d.nombre,
                        .mesero = meseroEfectivo,
                        .total = d.total,
                        .fecha_apertura = ajustes.fechaApertura,
                        .lineas = &d.lineas,
                        .estado_mesa = s.estadoMesa,
                        .total_pagado = g.pagado,
                        .saldo_pendiente = s.saldo};
    (void)pos::encolarEnNube(*tx, "pos_cuentas_abiertas", "UPSERT", cuentaAbiertaNube(c));
  }

  // The caller's own step runs in the same transaction, after all the writes above, and its error
  // stops the save without the context added to the others.
  if (d.conLaCuenta)
    if (auto r = d.conLaCuenta(*tx, pedidoId); !r) return fallo(r.error());
  if (auto r = tx->confirmar(); !r) return fallo(r.error().envolver(kContextoCuenta));

  // The rest of the tasks' data is filled in after the commit, for lanzarTareasCuenta.
  t.numeroRonda = numeroRonda;
  t.mesa = d.nombre;
  t.mesero = d.mesero;
  t.copias = d.copias;
  t.sinPantallas = rondaMesero;
  return t;
}

namespace {

Resultado<std::string> guardarYLanzar(App& app, DatosCuenta d) {
  auto t = guardarCuenta(app, std::move(d));
  if (!t) return fallo(t.error());
  // Copied out first, because the tasks are moved away on the next line.
  std::string id = t->pedidoId;
  lanzarTareasCuenta(app, std::move(*t));
  return id;
}

}  // namespace

Resultado<std::string> GuardarComandaAbiertaConCopias(App& app, std::string id, std::string sedeId,
                                                      std::string usuarioId, std::string clienteId,
                                                      std::string nombre, std::string cedula, std::string telefono,
                                                      std::string mesero, std::vector<pos::ItemCarrito> lineas,
                                                      double total, double propina, int copias) {
  // The values follow the order of the fields in DatosCuenta, several of them neighbouring
  // strings, so a swap would still compile. The closing true sends the round.
  return guardarYLanzar(app, DatosCuenta{std::move(id), std::move(sedeId), std::move(usuarioId),
                                         std::move(clienteId), std::move(nombre), std::move(cedula),
                                         std::move(telefono), std::move(mesero), std::move(lineas), total, propina,
                                         copias, true});
}

Resultado<std::string> GuardarComandaAbierta(App& app, std::string id, std::string sedeId, std::string usuarioId,
                                             std::string clienteId, std::string nombre, std::string cedula,
                                             std::string telefono, std::string mesero,
                                             std::vector<pos::ItemCarrito> lineas, double total, double propina) {
  return GuardarComandaAbiertaConCopias(app, std::move(id), std::move(sedeId), std::move(usuarioId),
                                        std::move(clienteId), std::move(nombre), std::move(cedula),
                                        std::move(telefono), std::move(mesero), std::move(lineas), total, propina, 0);
}

Resultado<std::string> GuardarComandaSinImprimir(App& app, std::string id, std::string sedeId, std::string usuarioId,
                                                 std::string clienteId, std::string nombre, std::string cedula,
                                                 std::string telefono, std::string mesero,
                                                 std::vector<pos::ItemCarrito> lineas, double total, double propina) {
  // The closing false sends no round: unprinted lines are stored with round 0 and get no ticket.
  // Cancellations found by the save are still noted for the kitchen.
  return guardarYLanzar(app, DatosCuenta{std::move(id), std::move(sedeId), std::move(usuarioId),
                                         std::move(clienteId), std::move(nombre), std::move(cedula),
                                         std::move(telefono), std::move(mesero), std::move(lineas), total, propina,
                                         0, false});
}

}  // namespace tarvo::orders
