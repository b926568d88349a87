/*
 * Runs the background loop that takes in waiters' requests and reconciles the live accounts.
 * StartMeseroSyncWorker needs a pairing code, launches its upload, claims a per-App flag and then
 * launches bucle, which releases the flag when it ends. The loop ends when pausar reports a stop;
 * switching the module off merely leaves it idle, because the switch is read again at each tick.
 */
#include "waiter/enlace/trabajador.h"

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/reposo/modo_reposo.h"
#include "platform/registro.h"
#include "waiter/cuentas_vivo/conciliacion.h"
#include "waiter/enlace/codigo.h"
#include "waiter/recepcion/intake.h"

namespace tarvo::waiter {

namespace {

struct BanderaTrabajador {
  std::atomic<int> activo{0};
};

// A missing stop signal counts as not stopped.
bool detenida(App& app) { return app.stopCh() && app.stopCh()->disparada(); }

void bucle(App& app) {
  auto& a = accionesMesero(app);
  if (moduloMeseroActivo(app)) {
    logf("[MeseroSync] Ejecutando barrido de arranque prioritario de comandas pendientes...");
    a.recibir(app);
    a.conciliar(app, true);
  }
  for (long n = 0;; ++n) {
    // Rest mode is read before each pause, so a change takes effect from the next pause, not
    // during the current one.
    if (a.pausar(app, modoReposo(app) ? a.pausaReposo : a.pausaDespierto)) break;
    // `continue` still advances `n`, so ticks with the module off count towards the next
    // reconciliation.
    if (detenida(app) || !moduloMeseroActivo(app)) continue;
    a.recibir(app);
    // True for n = 8, 17, 26: with 10 s pauses, first after about 90 s. A turn that falls during
    // rest is skipped, not postponed.
    if (n % 9 == 8 && !modoReposo(app)) a.conciliar(app, false);
  }
  logf("[MeseroSync] Deteniendo worker por cierre de aplicación.");
  // Frees the flag so that a later start can claim it.
  app.estado<BanderaTrabajador>().activo.exchange(0);
}

}  // namespace

AccionesMesero::AccionesMesero()
    : recibir(&procesarComandasPendientes),
      conciliar([](App& app, bool forzar) { reconciliarCuentasAbiertasNube(app, forzar); }),
      pausar([](App& app, std::chrono::steady_clock::duration d) { return app.sleepOrStop(d); }) {}

AccionesMesero& accionesMesero(App& app) { return app.estado<AccionesMesero>(); }

bool moduloMeseroActivo(App& app) {
  auto db = app.db();
  if (!db) return false;
  int64_t v = 0;
  auto r = db->consultarFila("SELECT IFNULL(modulo_mesero_activo, 0) FROM Configuracion_Local WHERE id = 1", {},
                             [&](const bd::Fila& f) { v = f.entero(0); });
  // `r` tells that the query ran and `*r` that the settings row exists.
  return r && *r && v == 1;
}

void StartMeseroSyncWorker(App& app) {
  auto codigo = ObtenerCodigoTerminal(app);
  if (!codigo || codigo->empty()) {
    logf("[MeseroSync] No se pudo obtener código de terminal, worker no inicia");
    return;
  }
  // Launched before the flag is claimed, so a repeated start still refreshes the cloud's copy of
  // the code.
  app.tareas().lanzar("subida del código de terminal",
                      [&app, c = *codigo](const SenalParada&) { subirCodigoTerminalNube(app, c); });
  int esperado = 0;
  // Test and set in one atomic step, so of two simultaneous starts just one launches the loop.
  if (!app.estado<BanderaTrabajador>().activo.compare_exchange_strong(esperado, 1)) {
    logf("[MeseroSync] Worker ya está activo, ignorando instancia duplicada.");
    return;
  }
  logf("[MeseroSync] Worker iniciado. Terminal: {}", *codigo);
  app.tareas().lanzar("comandas de meseros", [&app](const SenalParada&) { bucle(app); });
}

}  // namespace tarvo::waiter
