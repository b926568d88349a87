#pragma once
// What starts an inward pull: the driver that settles the session and the
// company before the pull, the bound operations around it and the worker
// that pulls at start and then every five minutes.
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::bajada {

// One per process (one App per process): pulls never overlap, and only one
// worker runs.
struct EstadoEntrada {
  std::mutex bloqueo;
  std::atomic<int> trabajador{0};
};

EstadoEntrada& estadoEntrada(App& app);

// One pull under the inward lock. Complete mode revives the outbox rows that
// wait to be retried and always asks the cloud for the session's company.
// The outcomes the till goes on with are texts; only a local transaction
// that fails is an error.
Resultado<std::string> sincronizarDesdeNubeInterno(App& app, bool completa);

Resultado<std::string> SincronizarDesdeNube(App& app);
Resultado<std::string> SincronizarDesdeNubeCompleto(App& app);

// Runs in the calling task until the stop signal fires: one pull at once,
// then one per `pausa` while the till is awake. A second start returns.
void StartInwardSyncWorker(App& app, std::chrono::steady_clock::duration pausa = std::chrono::seconds(300));

}  // namespace tarvo::sync::bajada
