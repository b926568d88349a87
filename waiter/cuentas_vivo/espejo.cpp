/*
 * Sends a full copy of one open account to the cloud's live table. The public entry hands the work
 * to the account's turn; there the newest queue entry is noted first, then the order, its lines, a
 * token and the payments are read into one struct, which becomes the JSON row that is posted. A
 * successful post supersedes the queue entries up to the noted one. A row with a delivery fee also
 * leads to a second post, to another table.
 */
#include "waiter/cuentas_vivo/espejo.h"

#include <chrono>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/empresa.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritura_json.h"
#include "platform/registro.h"
#include "sync/salida/cola.h"
#include "sync/salida/en_serie.h"
#include "waiter/cuentas_vivo/acceso_vivo.h"
#include "waiter/cuentas_vivo/sentencias_vivo.h"

namespace tarvo::waiter {

namespace {

using namespace std::chrono_literals;

// Makes the POST update a row that already exists instead of failing on its key, so the same
// account can be sent again after each change.
constexpr std::string_view kPreferUpsert = "resolution=merge-duplicates,return=minimal";

}  // namespace

// The order and its lines are read before the company and token are asked for, so an order that
// cannot be read ends here without using the network.
std::optional<CuentaLeida> leerCuentaVivo(App& app, const std::string& pedidoId) {
  auto db = app.db();
  if (!db) return std::nullopt;
  CuentaLeida r;
  CuentaVivo& c = r.cuenta;
  PedidoVivo& p = c.pedido;
  p.id = pedidoId;
  std::string fechaCreacion;
  auto hay = db->consultarFila(kLeerPedido, {pedidoId}, [&](const bd::Fila& f) {
    p.sede_id = f.texto(0);
    p.nombre_eventual = f.texto(1);
    p.mesa_identificador = f.texto(2);
    p.mesero_nombre = f.texto(3);
    p.cliente_cedula = f.texto(4);
    p.cliente_telefono = f.texto(5);
    p.total = f.real(6);
    fechaCreacion = f.texto(7);
    p.estado_mesa = f.texto(8);
    p.total_pagado = f.real(9);
    p.saldo_pendiente = f.real(10);
    p.propina = f.real(11);
  });
  // `hay` has two layers: no value means the query failed, false means it found no row. Both end
  // the read, and the log tells them apart.
  if (!hay || !*hay) {
    logf("[MeseroSync] sincronizarCuentaAbiertaEnVivo error leyendo Pedido {}: {}", pedidoId,
         hay ? "no existe o no está abierto" : hay.error().mensaje);
    return std::nullopt;
  }

  const ConfigLocal cfg = configuracionVivo(app);
  c.tasa = tasaEfectivaVivo(cfg.tasa_bcv_nube, cfg.puntos_ajuste);

  auto lineas = db->consultar(kLeerLineas, {pedidoId}, [&](const bd::Fila& f) {
    // Filled by position, so the query's columns and the struct's fields must change together:
    // text column 5 goes in third, ahead of the numbers in 2 to 4.
    c.lineas.push_back({f.texto(0), f.texto(1), f.texto(5), f.real(2), f.real(3), f.real(4)});
  });
  if (!lineas) {
    logf("[MeseroSync] sincronizarCuentaAbiertaEnVivo error leyendo Detalles_Pedido {}: {}", pedidoId,
         lineas.error().mensaje);
    return std::nullopt;
  }

  // The order's own branch wins; a blank one such as "  " falls back to the settings, and with
  // both blank nothing is sent.
  c.sede_id = !recortar(p.sede_id).empty() ? p.sede_id : recortar(cfg.sede_id);
  if (recortar(c.sede_id).empty()) return std::nullopt;
  http::Cliente cliente(10s);
  auto e = nube::obtenerEmpresaYToken(app, cliente, c.sede_id, recortar(cfg.master_key));
  if (e.error || e.empresa_id.empty() || e.token.empty()) return std::nullopt;
  c.empresa_id = e.empresa_id;
  r.token = e.token;

  const std::string zona = nombreZonaOPredeterminada(cfg.zona_horaria);
  c.actualizado_en = ahoraEmpresaRFC3339(app);
  c.fecha_apertura = fechaCreacion.empty() ? c.actualizado_en : normalizarTimestampEmpresa(fechaCreacion, zona);

  (void)db->consultar(kLeerPagos, {pedidoId}, [&](const bd::Fila& f) {
    // A payment without a time keeps an empty one; it does not take the current time, as the
    // opening date above does.
    const std::string hora = f.texto(6);
    c.pagos.push_back({f.texto(0), f.real(1), f.texto(2), f.texto(3), f.texto(4), f.entero(5) != 0,
                       hora.empty() ? std::string() : normalizarTimestampEmpresa(hora, zona)});
  });
  return r;
}

namespace {

void enviarCopia(App& app, const std::string& pedidoId, const sync::salida::Entidad& cuenta) {
  // What was queued before the account is read is no newer than what goes.
  int64_t anteriores = 0;
  if (auto db = app.db())
    if (auto u = sync::salida::ultimaFilaDe(*db, cuenta)) anteriores = *u;
  auto leida = leerCuentaVivo(app, pedidoId);
  if (!leida) return;
  const auto destino = nube::destinoDe(app);
  if (!destino.configurado()) return;

  const auto fila = filaCuentaVivo(leida->cuenta);
  const std::string cuerpo = puente::escribirJson(fila);
  std::string token = leida->token;
  http::Cliente cliente(10s);
  // The request is built from the token it is given, so a retry after a renewal carries the new
  // one with the same body.
  auto r = nube::enviarRenovando(
      cliente,
      [&](const std::string& t) {
        return http::Peticion{"POST", destino.url + "/rest/v1/pos_cuentas_abiertas",
                              nube::cabecerasNube(destino, t, true, kPreferUpsert), cuerpo, true};
      },
      token, nube::Renueva::En401y403, renovarVivo(app));
  if (r && r->exito()) {
    // Uses the number noted before the read: with 7 noted and 8 queued during the send, 8 may hold
    // a later change and is not covered.
    if (auto db = app.db()) sync::salida::superarHasta(*db, cuenta, anteriores);
  }

  // Runs whether or not the copy above was accepted, and its own result is ignored. A row without
  // the key counts as 0 and sends nothing.
  if (fila.value("pago_repartidor", 0.0) > 0) {
    (void)cliente.enviar(http::Peticion{"POST", destino.url + "/rest/v1/delivery_asignaciones_preventivas",
                                        nube::cabecerasNube(destino, token, true, kPreferUpsert),
                                        puente::escribirJson(asignacionDelivery(fila))});
  }
}

}  // namespace

void sincronizarCuentaAbiertaEnVivo(App& app, const std::string& pedidoId) {
  if (pedidoId.empty()) return;
  // Read and sent in the account's turn: a removal waits for the copy on
  // its way, and a copy that comes after a removal finds it charged.
  const sync::salida::Entidad cuenta{"pos_cuentas_abiertas", pedidoId};
  // The id and the entity are captured by value, so the work does not depend on the caller's
  // arguments; the App is held by reference and must outlive it.
  sync::salida::enSerie(app, cuenta, [&app, pedidoId, cuenta] { enviarCopia(app, pedidoId, cuenta); });
}

}  // namespace tarvo::waiter
