// The synchronisation's whole surface towards the page: one line per operation.
#include "sync/operaciones.h"

#include "sync/bajada/conductor.h"
#include "sync/salida/reconciliacion.h"
#include "sync/salida/trabajador.h"

namespace tarvo {

void registrarOperacionesSync(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("SincronizarDesdeNube", app, &sync::bajada::SincronizarDesdeNube);
  ops.agregar("SincronizarDesdeNubeCompleto", app, &sync::bajada::SincronizarDesdeNubeCompleto);
  ops.agregar("SincronizarVentasPendientes", app, &sync::salida::SincronizarVentasPendientes);
  // The worker lives as long as the program: it runs as a task of its own,
  // never on the bridge thread that asked for it.
  ops.agregar("StartInwardSyncWorker", [&app]() {
    (void)app.tareas().lanzar("entrada desde la nube",
                              [&app](const SenalParada&) { sync::bajada::StartInwardSyncWorker(app); });
  });
  ops.agregar("StartSyncWorker", [&app](std::string url, std::string key) {
    (void)app.tareas().lanzar("salida a la nube",
                              [&app, url = std::move(url), key = std::move(key)](const SenalParada&) {
                                sync::salida::StartSyncWorker(app, url, key);
                              });
  });
}

}  // namespace tarvo
