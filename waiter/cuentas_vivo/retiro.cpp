/*
 * Takes a closed account out of the cloud and frees its table. eliminarCuentaAbiertaEnVivo hands
 * the work to the account's serial turn, where retirar chooses the token, calls retirarFila, trims
 * the outbox and then marks the table's waiter requests as processed. The order matters: the
 * delivery data can be read only while the live row exists, and the outbox is trimmed only after a
 * successful DELETE. Failed requests are not reported to the caller.
 */
#include "waiter/cuentas_vivo/retiro.h"

#include <nlohmann/json.hpp>

#include <chrono>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/empresa.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritura_json.h"
#include "pos/servicios_pos.h"
#include "sync/salida/cola.h"
#include "sync/salida/en_serie.h"
#include "waiter/cuentas_vivo/acceso_vivo.h"

namespace tarvo::waiter {

namespace {

using namespace std::chrono_literals;
using JsonRetiro = nlohmann::json;

// Sub-steps a to d with one token; the DELETE's status (500 when it never arrived).
int retirarFila(http::Cliente& cliente, const nube::DestinoNube& d, const std::string& token,
                const std::string& idConsulta) {
  const std::string base = d.url + "/rest/v1/";
  // A lambda, so that its early returns give up the copy of the delivery data alone; the DELETE
  // after it runs in every case.
  [&] {
    auto r = cliente.enviar(http::Peticion{
        "GET", base + "pos_cuentas_abiertas?id=eq." + idConsulta + "&select=repartidor_id,estado_delivery,pago_repartidor",
        nube::cabecerasNube(d, token), {}});
    if (!r || r->estado != 200) return;
    // With exceptions turned off, a malformed body parses to a discarded value, which the is_array
    // test below rejects.
    JsonRetiro filas = JsonRetiro::parse(r->cuerpo, nullptr, false);
    if (!filas.is_array() || filas.empty() || !filas[0].is_object()) return;
    const JsonRetiro& f = filas[0];
    auto rep = f.find("repartidor_id");
    // Without an assigned driver there is nothing to carry over, and the sale is left untouched.
    if (rep == f.end() || !rep->is_string() || rep->get<std::string>().empty()) return;
    JsonRetiro cuerpo = {{"repartidor_id", *rep},
                   {"estado_delivery", f.value("estado_delivery", JsonRetiro())},
                   {"pago_repartidor", f.value("pago_repartidor", JsonRetiro())}};
    (void)cliente.enviar(http::Peticion{"PATCH", base + "ventas_facturas?id_pos=eq." + idConsulta,
                                        nube::cabecerasNube(d, token, true), puente::escribirJson(cuerpo), true});
  }();
  auto r = cliente.enviar(http::Peticion{"DELETE", base + "pos_cuentas_abiertas?id=eq." + idConsulta,
                                         nube::cabecerasNube(d, token, false, "return=minimal"), {}, true});
  // The result of the DELETE alone decides about renewal and the outbox; those of the GET and the
  // PATCH are not passed on.
  return r ? r->estado : 500;
}

}  // namespace

// "Mesa 5", "5" and "" give "Mesa 5", "5", "5": the first name adds its rest, the second adds
// itself and the blank one is skipped.
std::vector<std::string> variantesMesa(const std::string& nombre, const std::string& mesaIdentificador,
                                       const std::string& nombreEventual) {
  std::vector<std::string> v;
  for (const std::string* n : {&nombre, &mesaIdentificador, &nombreEventual}) {
    std::string t = recortar(*n);
    if (t.empty()) continue;
    v.push_back(t);
    // substr(5) drops the five bytes of "mesa " and would throw on a shorter text, so
    // empiezaConMesa must guarantee that length.
    if (empiezaConMesa(t))
      if (std::string resto = recortar(std::string_view(t).substr(5)); !resto.empty()) v.push_back(resto);
  }
  return v;
}

namespace {

void retirar(App& app, const std::string& pedidoId, const std::string& nombreMesa, const sync::salida::Entidad& cuenta) {
  const ConfigLocal cfg = configuracionVivo(app);
  const auto destino = nube::destinoNube(cfg.supabase_url, cfg.supabase_key);
  if (!destino.configurado()) return;
  const std::string sede = recortar(cfg.sede_id);
  const std::string sesion = recortar(cfg.master_key);
  http::Cliente cliente(10s);
  std::string token = nube::obtenerEmpresaYToken(app, cliente, sede, sesion).token;
  // Without a fresh token the stored session is tried, and after it the destination's own key, so
  // the removal is still attempted.
  if (token.empty()) token = !sesion.empty() ? sesion : destino.clave;

  // The removal supersedes every copy and removal queued before it.
  int64_t anteriores = 0;
  // Read before the requests go out, so the trim below stops at what was queued by then and an
  // entry added during the DELETE is kept.
  if (auto db = app.db())
    if (auto u = sync::salida::ultimaFilaDe(*db, cuenta)) anteriores = *u;
  const std::string id = escaparValor(pedidoId);
  int estado = retirarFila(cliente, destino, token, id);
  if (nube::debeRenovar(nube::Renueva::En401y403, estado)) {
    // One retry at most. It repeats the copy as well as the DELETE, because the GET and PATCH went
    // out with the same refused token. `token` is replaced since the requests at the end use it
    // too.
    if (auto nuevo = renovarVivo(app)(); nuevo && !nuevo->empty()) {
      token = *nuevo;
      estado = retirarFila(cliente, destino, token, id);
    }
  }
  // The earlier handle ended with its `if`, so none is held across the network calls. A status
  // outside 2xx leaves the queued entries in place.
  auto db = app.db();
  if (db && estado >= 200 && estado <= 299) sync::salida::superarHasta(*db, cuenta, anteriores);

  // If this read finds nothing, both names stay empty, variantesMesa skips them and the caller's
  // table name is still used.
  std::string mesa, eventual;
  if (db)
    (void)db->consultarFila("SELECT IFNULL(mesa_identificador, ''), IFNULL(nombre_eventual, '') FROM Pedidos WHERE id = ?",
                            {pedidoId}, [&](const bd::Fila& f) {
                              mesa = f.texto(0);
                              eventual = f.texto(1);
                            });
  // The requests below are filtered by branch, and table names can repeat between branches, so
  // without one they are not sent.
  if (sede.empty()) return;
  http::Cliente corto(8s);
  const std::string cuerpo = R"({"estado":"procesado"})";
  // This runs even when the DELETE failed. A repeated name costs one more request but finds
  // nothing new, since a successful first one has already moved its rows out of "recibido".
  for (const auto& v : variantesMesa(nombreMesa, mesa, eventual)) {
    (void)corto.enviar(http::Peticion{"PATCH",
                                      destino.url + "/rest/v1/comandas_mesero?sede_id=eq." + escaparValor(sede) +
                                          "&mesa_identificador=eq." + escaparValor(v) + "&estado=eq.recibido",
                                      nube::cabecerasNube(destino, token, true, "return=minimal"), cuerpo});
  }
}

}  // namespace

void eliminarCuentaAbiertaEnVivo(App& app, const std::string& pedidoId, const std::string& nombreMesa) {
  if (pedidoId.empty()) return;
  // In the account's turn: after any copy of it already on its way.
  const sync::salida::Entidad cuenta{"pos_cuentas_abiertas", pedidoId};
  // The strings and the entity are captured by value, so the work does not depend on this call's
  // locals; `app` is a reference and must outlive it.
  sync::salida::enSerie(app, cuenta, [&app, pedidoId, nombreMesa, cuenta] { retirar(app, pedidoId, nombreMesa, cuenta); });
}

}  // namespace tarvo::waiter
