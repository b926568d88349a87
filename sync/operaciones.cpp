// The synchronisation's whole surface towards the page: one line per operation.
#include "sync/operaciones.h"

#include "sync/bajada/conductor.h"
#include "sync/salida/reconciliacion.h"
#include "sync/salida/trabajador.h"

namespace tarvo {

void registrarOperacionesSync(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("SincronizarDesdeNube", app, &SincronizarDesdeNube);
  ops.agregar("SincronizarDesdeNubeCompleto", app, &SincronizarDesdeNubeCompleto);
  ops.agregar("SincronizarVentasPendientes", app, &salida::SincronizarVentasPendientes);
  // The worker lives as long as the program: it runs as a task of its own,
  // never on the bridge thread that asked for it.
  ops.agregar("StartInwardSyncWorker", [&app]() {
    (void)app.tareas().lanzar("entrada desde la nube", [&app](const SenalParada&) { StartInwardSyncWorker(app); });
  });
  ops.agregar("StartSyncWorker", [&app](std::string url, std::string key) {
    (void)app.tareas().lanzar("salida a la nube", [&app, url = std::move(url), key = std::move(key)](
                                                      const SenalParada&) { salida::StartSyncWorker(app, url, key); });
  });
}

}  // namespace tarvo
