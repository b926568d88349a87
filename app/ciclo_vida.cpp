#include "app/ciclo_vida.h"

#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include "app/enlaces.h"
#include "app/subsistemas.h"
#include "core/base_datos/archivos_bd.h"
#include "core/base_datos/base_datos.h"
#include "core/base_datos/pool.h"
#include "core/configuracion/config_local.h"
#include "core/configuracion/credenciales_nube.h"
#include "platform/credenciales/credenciales.h"
#include "core/lanzador/config_launcher.h"
#include "core/respaldos/respaldos.h"
#include "core/servicios/servicios.h"
#include "platform/registro.h"

namespace tarvo {

void startup(App& app, Contexto& ctx) {
  app.fijarCtx(&ctx);

  const std::string ruta = elegirRutaBaseDatos();
  archivos::limpiarTemporalesHuerfanos(ruta);
  auto db = bd::InitDB(ruta);
  if (!db) {
    std::printf("Error al inicializar SQLite: %s\n", db.error().mensaje.c_str());
    std::fflush(stdout);
    std::exit(1);
  }
  app.fijarDb(*db);
  app.fijarDbPath(ruta);

  // In order: a later subsystem fills the slots of an earlier one before
  // the workers below use them.
  for (const auto& s : subsistemas())
    if (s.iniciar) s.iniciar(app, app.tareas());
  enlazarSubsistemas(app);

  auto cfg = GetConfig(app);
  if (cfg && !cfg->master_key.empty())
    iniciarTrabajadoresNube(app, {.salida = true,
                                  .url = cfg->supabase_url,
                                  .clave = cfg->supabase_key,
                                  .mesero = cfg->modulo_mesero_activo});
}

bool beforeClose(App& app) {
  app.signalStop();
  return false;
}

void shutdown(App& app, OpcionesApagado opciones) {
  app.signalStop();

  auto respaldo = opciones.respaldoAlCerrar ? opciones.respaldoAlCerrar : [](App& a) { (void)BackupDatabaseAlCerrar(a); };
  auto hecho = std::make_shared<std::promise<void>>();
  auto fut = hecho->get_future();
  // The task keeps its own reference to the pool, so closing it below
  // cannot pull the database from under a backup still running.
  bool lanzada = app.tareas().lanzar("respaldo al cerrar", [&app, respaldo, hecho, db = app.db()](const SenalParada&) {
    struct Fin {
      std::shared_ptr<std::promise<void>> p;
      ~Fin() { p->set_value(); }
    } fin{hecho};
    app.fijarCurrentUserID("");
    if (db) respaldo(app);
  });

  if (lanzada && fut.wait_for(opciones.limite) != std::future_status::ready)
    logf("[Shutdown] Respaldo al cerrar excedió el tiempo límite; forzando cierre ordenado.");

  // Credentials a full or read-only disk refused during the run: last try.
  if (auto r = almacenCredenciales(app).guardarPendientes(); !r)
    logf("[Security] Credenciales sin guardar al cerrar: {}", r.error().mensaje);

  app.cerrarBloqueo();
  if (auto db = app.db()) db->cerrar();
  app.tareas().detener(opciones.limiteTareas);
}

}  // namespace tarvo
