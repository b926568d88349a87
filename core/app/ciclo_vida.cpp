/*
 * Takes the program from window start-up to its end. At start-up the context is published first,
 * then the database is opened, and only after that do the workers that need it begin. Closing
 * fires the stop signal, gives the final backup a limited time, then releases the instance lock
 * and closes the pool.
 */
#include "core/app/ciclo_vida.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>

#include "core/actualizacion/actualizacion.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/instalacion.h"
#include "core/lanzador/config_launcher.h"
#include "core/respaldos/respaldos.h"
#include "core/servicios/servicios.h"
#include "platform/carpetas.h"
#include "platform/registro.h"

namespace tarvo {

namespace fs = std::filesystem;

std::string elegirRutaBaseDatos() {
  if (std::string r = leerRutaDBLauncher(); !r.empty()) return r;
  if (auto conf = carpetaConfiguracionUsuario()) {
    fs::path carpeta = fs::path(*conf) / "TarvoPOS";
    crearCarpetas(carpeta.string(), 0755);  // a failure shows up when the database opens
    return (carpeta / "tarvo_pos.db").string();
  }
  if (auto exe = rutaEjecutable()) return (fs::path(*exe).parent_path() / "tarvo_pos.db").string();
  return "tarvo_pos.db";
}

void iniciarTareaActualizaciones(App& app, std::chrono::steady_clock::duration primera,
                                 std::chrono::steady_clock::duration periodo) {
  std::thread([&app, primera, periodo] {
    std::this_thread::sleep_for(primera);
    for (;;) {
      // A null context ends the loop, but it is looked at only between sleeps. With the values
      // startup passes, the first check comes after 4 s and each later one an hour after the
      // previous one finished.
      if (!app.ctx()) return;
      UpdateCheckResult r = CheckForUpdates(app);
      if (r.has_update) app.emitir("update_available", r);
      std::this_thread::sleep_for(periodo);
    }
  }).detach();
}

void startup(App& app, Contexto& ctx) {
  app.fijarCtx(&ctx);

  const std::string ruta = elegirRutaBaseDatos();
  auto db = bd::InitDB(ruta);
  if (!db) {
    std::printf("Error al inicializar SQLite: %s\n", db.error().mensaje.c_str());
    std::fflush(stdout);
    std::exit(1);
  }
  app.fijarDb(*db);
  app.fijarDbPath(ruta);

  (void)BackupDatabaseAlInicio(app);
  (void)AsegurarPosInstanceID(app);
  aplicarAjustesInstalacion(app);
  auto cfg = GetConfig(app);

  // Synchronisation starts only when the configuration loads and has a master key. The address and
  // key are copied into the thread, since cfg is local to startup and may be gone when it runs.
  if (cfg && !cfg->master_key.empty()) {
    auto& s = servicios();
    std::thread([&app, url = cfg->supabase_url, key = cfg->supabase_key] {
      servicios().StartSyncWorker(app, url, key);
    }).detach();
    std::thread([&app] { servicios().StartInwardSyncWorker(app); }).detach();
    if (cfg->modulo_mesero_activo) std::thread([&app, f = s.StartMeseroSyncWorker] { f(app); }).detach();
  }

  using namespace std::chrono_literals;
  iniciarTareaActualizaciones(app, 4s, 1h);
}

bool beforeClose(App& app) {
  app.signalStop();
  return false;
}

void shutdown(App& app, OpcionesApagado opciones) {
  // Covers a shutdown that did not pass through beforeClose; after one that did, signalStop does
  // nothing more.
  app.signalStop();

  auto respaldo = opciones.respaldoAlCerrar ? opciones.respaldoAlCerrar : [](App& a) { (void)BackupDatabaseAlCerrar(a); };
  // Shared with the thread, because shutdown may time out and return before the promise is set.
  auto hecho = std::make_shared<std::promise<void>>();
  auto fut = hecho->get_future();
  // The task keeps its own reference to the pool, so closing it below
  // cannot pull the database from under a backup still running.
  std::thread([&app, respaldo, hecho, db = app.db()] {
    // Its destructor sets the promise when the body ends, also when there is no database, so the
    // wait below does not use up its limit for nothing.
    struct Fin {
      std::shared_ptr<std::promise<void>> p;
      ~Fin() { p->set_value(); }
    } fin{hecho};
    app.fijarCurrentUserID("");
    if (db) respaldo(app);
  }).detach();

  // With the default 3 s, a backup of 1 s lets the close go on after 1 s; one of 10 s is left
  // running and the close goes on at 3 s.
  if (fut.wait_for(opciones.limite) != std::future_status::ready)
    logf("[Shutdown] Respaldo al cerrar excedió el tiempo límite; forzando cierre ordenado.");

  app.cerrarBloqueo();
  if (auto db = app.db()) db->cerrar();
}

}  // namespace tarvo
