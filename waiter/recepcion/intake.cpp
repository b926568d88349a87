/*
 * Runs one intake: asks the cloud for the pending requests of this till's code and branch, files
 * them together, then walks them in the order received to a refusal, a handler or a plain
 * acknowledgement. The order matters: the handled mark must be available before anything is
 * applied, and the acknowledgement run must be open before the first request is acknowledged. Two
 * sets of ids carry the outcome of the batch filing into the loop, so most requests need no second
 * look at the database. A missing setting or a failed fetch ends the run before anything is filed.
 */
#include "waiter/recepcion/intake.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "platform/http/cliente.h"
#include "platform/registro.h"
#include "waiter/enlace/codigo.h"
#include "waiter/recepcion/acuse.h"
#include "waiter/recepcion/limites_comanda.h"

namespace tarvo::waiter {

namespace {

using namespace std::chrono_literals;

// Either sign is enough: the local mark is set before the cloud answers, so a request whose
// acknowledgement did not get through is still recognised here.
constexpr std::string_view kYaManejada =
    "SELECT COUNT(*) FROM Comandas_Externas WHERE id = ? AND (estado = 'recibido' OR IFNULL(manejado_en, '') <> '')";

// A request handed over again refreshes its lines alone; its state and the rest of the row stay as
// they were.
constexpr std::string_view kArchivar =
    "INSERT INTO Comandas_Externas (id, tipo, mesa_identificador, mesero_nombre, mesero_id, cliente_nombre, "
    "comentario_general, metodo_pago_sugerido, items_json, estado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'pendiente') "
    "ON CONFLICT(id) DO UPDATE SET items_json = excluded.items_json";

// On the pool or inside the batch's transaction.
template <class Db>
bool yaManejada(Db& db, const std::string& id) {
  int64_t vistas = 0;
  (void)db.consultarFila(kYaManejada, {id}, [&](const bd::Fila& f) { vistas = f.entero(0); });
  return vistas > 0;
}

template <class Db>
void archivar(Db& db, const ComandaRemota& c) {
  (void)db.ejecutar(kArchivar, {c.id, c.tipo, c.mesa_identificador, c.mesero_nombre, c.mesero_id, c.cliente_nombre,
                                c.comentario_general, c.metodo_pago_sugerido, c.items});
}

// The first of each id in the batch: filed in one transaction when not yet
// handled (put in `archivadas`), else returned as seen. Without the
// transaction each is filed on its own.
std::unordered_set<std::string> archivarLote(bd::Pool& db, const std::vector<ElementoComanda>& elementos,
                                             std::unordered_set<std::string>& archivadas) {
  std::unordered_set<std::string> vistas;
  auto tx = db.transaccion();
  if (!tx) return vistas;
  for (const auto& e : elementos) {
    if (!e.comanda || archivadas.contains(e.comanda->id) || vistas.contains(e.comanda->id)) continue;
    if (yaManejada(*tx, e.comanda->id)) {
      vistas.insert(e.comanda->id);
    } else {
      archivar(*tx, *e.comanda);
      archivadas.insert(e.comanda->id);
    }
  }
  if (!tx->confirmar()) {
    // Without the commit nothing was filed, so both sets are emptied and the caller checks and
    // files each request by itself.
    archivadas.clear();
    vistas.clear();
  }
  return vistas;
}

// Until a kind's handler is installed its requests stay pending here and in
// the cloud, which hands them over again.
auto enEspera(const char* clase) {
  return [clase](App&, const ComandaRemota& c) {
    logf("[MeseroSync] Solicitud {} ({}) en espera: su manejador aún no está instalado", c.id, clase);
  };
}

}  // namespace

ManejadoresComanda::ManejadoresComanda()
    : ronda([](App& app, const ComandaRemota& c, const ManejadoresComanda::Lineas&,
               const ManejadoresComanda::Cuenta&) {
        // Nothing is acknowledged here, and false keeps the waiting round out of the count that
        // refreshes the tables.
        enEspera("ronda")(app, c);
        return false;
      }),
      cancelacion([](App& app, const ComandaRemota& c, const ManejadoresComanda::Lineas&,
                     const ManejadoresComanda::Cuenta&) {
        enEspera("cancelación")(app, c);
      }),
      alerta(enEspera("alerta de pago")),
      liberacion(enEspera("liberación de mesa")),
      precuenta(enEspera("precuenta")) {}

ManejadoresComanda& manejadoresComanda(App& app) { return app.estado<ManejadoresComanda>(); }

void procesarComandasPendientes(App& app) {
  // Taken before the settings are read and kept to the end, so two runs cannot fetch and handle
  // the same pending requests side by side.
  std::lock_guard cerrojo(app.estado<CerrojoIntake>().m);
  auto cfg = GetConfig(app);
  if (!cfg) return;
  const std::string sede = recortar(cfg->sede_id);
  if (sede.empty()) return;
  auto codigo = ObtenerCodigoTerminal(app);
  if (!codigo || codigo->empty()) return;
  const auto d = nube::destinoNube(cfg->supabase_url, cfg->supabase_key);
  if (!d.configurado()) return;

  nlohmann::ordered_json p;
  p["p_terminal_code"] = *codigo;
  p["p_sede_id"] = sede;
  http::Cabeceras cab = nube::cabecerasNube(d, d.clave, true);
  cab.emplace_back("Accept", "application/json");
  http::Cliente cliente(10s);
  auto r = cliente.enviar(
      http::Peticion{"POST", d.url + "/rest/v1/rpc/pos_obtener_comandas_pendientes", std::move(cab), p.dump()});
  if (!r || r->estado != 200) return;
  auto elementos = decodificarComandas(r->cuerpo);
  if (!elementos) return;

  // Without the handled mark a request handled again would be applied twice.
  if (!asegurarColumnaManejado(app)) return;
  auto db = app.db();
  if (!db) return;
  // A copy, so the whole run uses the handlers as they were at this point.
  ManejadoresComanda m = manejadoresComanda(app);
  // Declared after the lock, so it is destroyed first: the remaining acknowledgements are finished
  // while the lock is still held.
  const VueltaDeAcuses acuses(app);
  // The batch is filed in one write before any request is handled; a
  // request seen again within the batch is looked at when its turn comes.
  std::unordered_set<std::string> archivadas;
  std::unordered_set<std::string> vistas = archivarLote(*db, *elementos, archivadas);
  int rondas = 0;
  for (const auto& e : *elementos) {
    if (!e.comanda) {
      logf("[MeseroSync] Solicitud {} ignorada: formato inválido", e.id);
      continue;
    }
    const ComandaRemota& c = *e.comanda;
    // Erasing uses up the batch's filing, so it covers just the first turn of an id. With A twice
    // in the batch, the first A goes on to its handler; the second is in neither set, so the
    // database is asked, and if A was marked handled by then it is acknowledged instead of applied
    // again.
    if (!archivadas.erase(c.id) && !vistas.contains(c.id)) {
      if (yaManejada(*db, c.id)) vistas.insert(c.id);
      else archivar(*db, c);
    }
    if (vistas.erase(c.id)) {
      marcarComandaRecibida(app, c.id);
      continue;
    }
    // Checked ahead of the kind, so an oversized request of any type is refused before a handler
    // sees it.
    if (auto exceso = excesoDeComanda(c)) {
      rechazarComanda(app, c.id, *exceso);
    } else if (c.tipo == "alerta_pago") {
      m.alerta(app, c);
    } else if (c.tipo == "liberar_mesa") {
      m.liberacion(app, c);
    } else if (c.tipo == "precuenta" || c.tipo == "imprimir_precuenta") {
      m.precuenta(app, c);
    } else {
      // Any other type lands here as a round or a cancellation. The marker in the comment tells
      // them apart, not the type.
      const auto items = itemsDeComanda(c.items);
      if (items.empty()) {
        // With no lines there is nothing to apply, but it must still be acknowledged or it would
        // stay pending.
        marcarComandaRecibida(app, c.id);
      } else if (auto exceso = excesoDeItems(items)) {
        rechazarComanda(app, c.id, *exceso);
      } else if (c.comentario_general.find("[CANCELACION]") != std::string::npos) {
        m.cancelacion(app, c, items, buscarCuentaDeComanda(app, c, ClaseSolicitud::cancelacion));
      } else if (m.ronda(app, c, items, buscarCuentaDeComanda(app, c, ClaseSolicitud::ronda))) {
        ++rondas;
      }
    }
  }
  // One event for the whole run, however many rounds were filed.
  if (rondas > 0) app.emitir("mesas_actualizadas", nullptr);
}

}  // namespace tarvo::waiter
