/*
 * Keeps two facts about a request apart: that this till has handled it, and that the cloud has
 * been told. The first is the mark in `manejado_en`, which a handler can claim inside its own
 * transaction so that work and mark commit together. The second is `estado` 'recibido', set once
 * an acknowledgement succeeds, or when an alert is dismissed. Acknowledgements go to sender
 * threads while a `VueltaDeAcuses` lives and are sent at once otherwise; its destructor drains the
 * queue and stores the results. The same table gives the page its pending payment alerts.
 */
#include "waiter/recepcion/acuse.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/app/app.h"
#include "core/texto/limites.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "platform/http/cliente.h"
#include "platform/registro.h"
#include "waiter/enlace/codigo.h"

namespace tarvo::waiter {

namespace {

using namespace std::chrono_literals;

struct ColumnaManejado {
  std::mutex m;
  bool lista = false;
};

// The condition keeps the time of the first handling: a second mark changes no row.
constexpr std::string_view kMarcarManejado =
    "UPDATE Comandas_Externas SET manejado_en = datetime('now') WHERE id = ? AND IFNULL(manejado_en, '') = ''";
// Filed as the intake files it when that filing was lost, so the mark
// always has its row.
constexpr std::string_view kReclamar =
    "INSERT INTO Comandas_Externas (id, tipo, mesa_identificador, mesero_nombre, mesero_id, cliente_nombre, "
    "comentario_general, metodo_pago_sugerido, items_json, estado, manejado_en) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'pendiente', datetime('now')) "
    "ON CONFLICT(id) DO UPDATE SET manejado_en = excluded.manejado_en "
    "WHERE IFNULL(manejado_en, '') = '' AND IFNULL(estado, '') <> 'recibido'";
constexpr std::string_view kMarcarRecibido = "UPDATE Comandas_Externas SET estado = 'recibido' WHERE id = ?";
constexpr std::string_view kDestinoAcuse =
    "SELECT IFNULL(supabase_url, ''), IFNULL(supabase_key, '') FROM Configuracion_Local WHERE id = 1";
constexpr std::string_view kCondicionAlertas = "FROM Comandas_Externas WHERE tipo = 'alerta_pago' AND estado = 'pendiente'";
// A request the waiter marked paid at the table.
#define TARVO_PAGADA_EN_MESA "instr(IFNULL(comentario_general, ''), '[PAGADO EN MESA]') > 0"

// Where the acknowledgement goes and with which bearer; none when this till
// has no cloud.
struct DestinoAcuse {
  nube::DestinoNube d;
  std::string bearer, sede, codigo;
};

std::optional<DestinoAcuse> destinoAcuse(App& app) {
  auto db = app.db();
  // Two columns tell whether there is a cloud at all: the handler's own
  // commit has just made any kept copy of the settings stale.
  std::string url, clave;
  const bool leido = db && db->consultarFila(kDestinoAcuse, {}, [&](const bd::Fila& f) {
                             url = f.texto(0);
                             clave = f.texto(1);
                           }).value_or(false);
  const std::string codigo = ObtenerCodigoTerminal(app).value_or("");
  // Only a successful read can tell that there is no cloud; after a failed one the full settings
  // below decide.
  if (leido && !nube::destinoNube(url, clave).configurado()) return std::nullopt;
  const ConfigLocal cfg = GetConfig(app).value_or(ConfigLocal{});
  const auto d = nube::destinoNube(cfg.supabase_url, cfg.supabase_key);
  if (!d.configurado()) return std::nullopt;
  // A `master_key` with text in it is the bearer; a blank one falls back to the cloud key.
  const std::string sesion = recortar(cfg.master_key);
  return DestinoAcuse{d, sesion.empty() ? d.clave : sesion, cfg.sede_id, codigo};
}

// The request's own row in the cloud, changed to `cuerpo`; the answer.
std::optional<http::Respuesta> parchearFila(App& app, http::Cliente& cliente, const DestinoAcuse& a,
                                            const std::string& id, nlohmann::ordered_json cuerpo) {
  cuerpo["processed_at"] = ahoraEmpresaRFC3339(app);
  auto r = cliente.enviar(http::Peticion{"PATCH", a.d.url + "/rest/v1/comandas_mesero?id=eq." + nube::escaparConsulta(id),
                                         nube::cabecerasNube(a.d, a.bearer, true, "return=minimal"), cuerpo.dump()});
  if (!r) return std::nullopt;
  return std::move(*r);
}

// True once the cloud has taken it; the caller then marks the row 'recibido'.
bool acusarConDestino(App& app, http::Cliente& cliente, const DestinoAcuse& a, const std::string& id) {
  nlohmann::ordered_json p;
  p["p_comanda_id"] = id;
  p["p_sede_id"] = a.sede;
  p["p_terminal_code"] = a.codigo;
  auto r = cliente.enviar(http::Peticion{"POST", a.d.url + "/rest/v1/rpc/pos_marcar_comanda_recibida",
                                         nube::cabecerasNube(a.d, a.bearer, true), p.dump()});
  // Any other status, or no answer at all, falls back to changing the request's row directly.
  if (r && r->estado == 200) return true;
  return parchearFila(app, cliente, a, id, {{"estado", "recibido"}}).has_value();
}

// A cloud whose table has no place for the reason refuses the change; the
// plain acknowledgement then still takes the request off the queue.
bool rechazarConDestino(App& app, http::Cliente& cliente, const DestinoAcuse& a, const std::string& id,
                        const std::string& motivo) {
  auto r = parchearFila(app, cliente, a, id, {{"estado", "rechazado"}, {"motivo_rechazo", motivo}});
  if (r && r->estado >= 200 && r->estado < 300) return true;
  return acusarConDestino(app, cliente, a, id);
}

void marcarRecibidas(App& app, const std::vector<std::string>& ids) {
  auto db = app.db();
  if (!db || ids.empty()) return;
  // Several ids share one commit. If the transaction cannot open or confirm, the rows are marked
  // one by one instead; setting the same state twice does no harm, and one failed row does not
  // hold back the rest.
  if (ids.size() > 1)
    if (auto tx = db->transaccion()) {
      for (const auto& id : ids) (void)tx->ejecutar(kMarcarRecibido, {id});
      if (tx->confirmar()) return;
    }
  for (const auto& id : ids) (void)db->ejecutar(kMarcarRecibido, {id});
}

using Acuse = std::function<bool(http::Cliente&, const DestinoAcuse&)>;

// Connections the acknowledgements of one run share at most.
constexpr std::size_t kEnviosAcuse = 4;

// While an intake run is on, its acknowledgements go out from threads of
// their own, so that no request waits for the cloud's answer to the one
// before; the run ends once all have been sent, and marks the ones the
// cloud took in one write.
struct AcusesEnCurso {
  // Guards everything below, with one exception: senders read `destino` unlocked, which holds
  // because it is set before the first of them starts and cleared after the last is joined.
  std::mutex m;
  std::condition_variable hay;
  bool enCurso = false, fin = false;
  std::optional<DestinoAcuse> destino;
  std::deque<std::pair<std::string, Acuse>> cola;
  std::unordered_set<std::string> encoladas;  // once per request and run
  std::vector<std::string> recibidas;
  std::vector<std::thread> envios;
  std::size_t ociosos = 0;
};

void enviarAcuses(AcusesEnCurso& v) {
  http::Cliente cliente(8s);
  std::unique_lock l(v.m);
  while (true) {
    ++v.ociosos;
    v.hay.wait(l, [&] { return v.fin || !v.cola.empty(); });
    --v.ociosos;
    // An empty queue after the wait means the run is ending. Entries still queued are sent even
    // with `fin` set, so closing a run drops none.
    if (v.cola.empty()) return;
    auto [id, acuse] = std::move(v.cola.front());
    v.cola.pop_front();
    // Released for the network call; otherwise the senders would take turns and the intake would
    // block whenever it queues a request.
    l.unlock();
    const bool tomado = acuse(cliente, *v.destino);
    l.lock();
    if (tomado) v.recibidas.push_back(std::move(id));
  }
}

// With a run on: queued for its senders (nothing when the run has no
// cloud), true; otherwise false.
bool encolarEnVuelta(App& app, const std::string& id, Acuse acuse) {
  auto& v = app.estado<AcusesEnCurso>();
  std::lock_guard l(v.m);
  // A run that is closing takes nothing more, since its senders may already have left; the caller
  // then sends at once.
  if (!v.enCurso || v.fin) return false;
  // The first answer for a request wins within a run: a rejection queued after an acknowledgement
  // of the same id is dropped, yet counts as dealt with.
  if (!v.destino || !v.encoladas.insert(id).second) return true;
  v.cola.emplace_back(id, std::move(acuse));
  // A notified sender still counts as idle until it wakes, so idle ones are weighed against the
  // queue's length: 1 idle with 2 queued starts another thread, 1 with 1 does not, and at 4
  // threads the request waits its turn.
  if (v.ociosos < v.cola.size() && v.envios.size() < kEnviosAcuse)
    v.envios.emplace_back([&v] { enviarAcuses(v); });
  v.hay.notify_one();
  return true;
}

// Outside a run: at once, on a connection of its own.
void acusarAhora(App& app, const std::string& id, const Acuse& acuse) {
  const auto a = destinoAcuse(app);
  if (!a) return;
  http::Cliente cliente(8s);
  if (acuse(cliente, *a)) marcarRecibidas(app, {id});
}

void acusar(App& app, const std::string& id, Acuse acuse) {
  // The queue gets a copy, so `acuse` is still whole when it declines.
  if (!encolarEnVuelta(app, id, acuse)) acusarAhora(app, id, acuse);
}

}  // namespace

// The destination is worked out once for the whole run, and before the lock is taken, since that
// reads the database. An App can have one run at a time, because the state is shared.
VueltaDeAcuses::VueltaDeAcuses(App& app) : app_(app) {
  auto d = destinoAcuse(app);
  auto& v = app.estado<AcusesEnCurso>();
  std::lock_guard l(v.m);
  v.destino = std::move(d);
  v.enCurso = true;
  v.fin = false;
}

VueltaDeAcuses::~VueltaDeAcuses() {
  auto& v = app_.estado<AcusesEnCurso>();
  {
    std::lock_guard l(v.m);
    // Set under the lock, so a sender between its check and its sleep cannot miss it.
    v.fin = true;
  }
  v.hay.notify_all();
  // Joined without the lock, which the senders need in order to finish. `envios` cannot grow
  // meanwhile, because `fin` turns new requests away.
  for (auto& t : v.envios) t.join();
  std::vector<std::string> recibidas;
  {
    std::lock_guard l(v.m);
    v.envios.clear();
    // Swapped out so that the database write happens after the lock is released and the next run
    // starts with an empty list.
    recibidas.swap(v.recibidas);
    v.cola.clear();
    v.encoladas.clear();
    v.destino.reset();
    v.enCurso = false;
  }
  marcarRecibidas(app_, recibidas);
}

Resultado<void> asegurarColumnaManejado(App& app) {
  auto& col = app.estado<ColumnaManejado>();
  // Held across the check and the change, so two callers cannot both try to add the column. Only
  // success is remembered; after a failure the next call tries again.
  std::lock_guard l(col.m);
  if (col.lista) return {};
  auto db = app.db();
  if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);
  bool hay = false;
  auto r = db->consultar("SELECT name FROM pragma_table_info('Comandas_Externas')", {},
                         [&](const bd::Fila& f) { hay = hay || f.texto(0) == "manejado_en"; });
  if (r && !hay) {
    // The empty default makes rows filed earlier count as not yet handled.
    if (auto a = db->ejecutar("ALTER TABLE Comandas_Externas ADD COLUMN manejado_en TEXT DEFAULT ''"); !a)
      r = fallo(a.error());
  }
  if (!r) {
    logf("[MeseroSync] No se pudo preparar la marca de solicitudes manejadas; no se atiende ninguna solicitud "
         "hasta lograrlo: {}",
         r.error().mensaje);
    return r;
  }
  col.lista = true;
  return {};
}

Resultado<bool> reclamarComanda(bd::Enlace& tx, const ComandaRemota& c) {
  auto n = tx.ejecutar(kReclamar, {c.id, c.tipo, c.mesa_identificador, c.mesero_nombre, c.mesero_id, c.cliente_nombre,
                                   c.comentario_general, c.metodo_pago_sugerido, c.items});
  if (!n) return fallo(n.error().envolver("no se pudo marcar la solicitud " + c.id + " como manejada"));
  // The row count is the verdict: a new or unmarked row gives 1 and the claim is won, while one
  // already marked or 'recibido' fails the WHERE and gives 0, which is false and not an error.
  return *n > 0;
}

// Marks outside any transaction of the caller, and tells the cloud even when the mark could not be
// written.
void marcarComandaRecibida(App& app, const std::string& id) {
  if (asegurarColumnaManejado(app))
    if (auto db = app.db()) (void)db->ejecutar(kMarcarManejado, {id});
  acusarComandaEnNube(app, id);
}

void acusarComandaEnNube(App& app, const std::string& id) {
  // `id` is captured by value because a sender may run this after the caller has returned; `app`
  // is a reference and must outlive the run.
  acusar(app, id, [&app, id](http::Cliente& c, const DestinoAcuse& a) { return acusarConDestino(app, c, a, id); });
}

void rechazarComanda(App& app, const std::string& id, const std::string& motivo) {
  logf("[MeseroSync] Solicitud {} rechazada: {}", id, motivo);
  // Marked as handled just like a success, so a later claim of the same request fails. The reason
  // itself is kept only in the log and the cloud.
  if (asegurarColumnaManejado(app))
    if (auto db = app.db()) (void)db->ejecutar(kMarcarManejado, {id});
  acusar(app, id, [&app, id, motivo](http::Cliente& c, const DestinoAcuse& a) {
    return rechazarConDestino(app, c, a, id, motivo);
  });
}

void emitirAlertaPago(App& app, const std::string& mesa, const std::string& mesero, const std::string& cliente,
                      const std::string& metodo, const std::string& id, bool pagada) {
  app.emitir("alerta_pago", nlohmann::json{{"id", id},
                                           {"mesa", mesa},
                                           {"mesero", mesero},
                                           {"cliente", cliente},
                                           {"metodo_pago_sugerido", metodo},
                                           {"pagada_en_mesa", pagada}});
}

Resultado<std::vector<AlertaPago>> ObtenerAlertasPago(App& app) {
  auto db = app.db();
  if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);
  std::vector<AlertaPago> v;
  // With 25 alerts pending this returns the 20 newest, while `GetAlertasPagoCount` says 25. The
  // column order must match the indexes read below, where the paid flag is number 6.
  auto r = db->consultar(std::string("SELECT IFNULL(id, ''), IFNULL(mesa_identificador, ''), IFNULL(mesero_nombre, ''), "
                                     "IFNULL(cliente_nombre, ''), IFNULL(metodo_pago_sugerido, ''), "
                                     "IFNULL(recibido_en, ''), " TARVO_PAGADA_EN_MESA " ") +
                             std::string(kCondicionAlertas) + " ORDER BY recibido_en DESC LIMIT 20",
                         {}, [&](const bd::Fila& f) {
                           v.push_back({f.texto(0), f.texto(1), f.texto(2), f.texto(3), f.texto(4), f.texto(5),
                                        f.logico(6)});
                         });
  if (!r) return fallo(r.error());
  return v;
}

Resultado<void> DismissAlertaPago(App& app, std::string id) {
  if (recortar(id).empty()) return fallo("falta el id de la alerta", TipoError::Validacion);
  if (auto v = validarId("id de la alerta", id); !v) return fallo(v.error());
  auto db = app.db();
  if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);
  // Changes the local state only and sends nothing to the cloud. An id without a row still
  // succeeds, as the row count is not looked at.
  if (auto r = db->ejecutar(kMarcarRecibido, {id}); !r) return fallo(r.error());
  return {};
}

Resultado<int64_t> GetAlertasPagoCount(App& app) {
  auto db = app.db();
  if (!db) return fallo("la base de datos está cerrada", TipoError::BaseDatos);
  int64_t n = 0;
  auto r = db->consultarFila("SELECT COUNT(*) " + std::string(kCondicionAlertas), {},
                             [&](const bd::Fila& f) { n = f.entero(0); });
  if (!r) return fallo(r.error());
  return n;
}

}  // namespace tarvo::waiter
