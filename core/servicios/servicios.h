#pragma once
// What the core starts or calls in subsystems built after it (cloud sync,
// waiter devices, exchange rate). Those subsystems fill these slots at
// start-up; until they do, each slot does the least its callers need.
#include <functional>
#include <string>
#include <utility>

#include "platform/resultado.h"

namespace tarvo {

class App;

struct ServiciosPosteriores {
  // Each runs in the calling task until the stop signal fires.
  std::function<void(App&, std::string url, std::string key)> StartSyncWorker;
  std::function<void(App&)> StartInwardSyncWorker;
  // Returns at once; starts its own loop task.
  std::function<void(App&)> StartMeseroSyncWorker;
  // One inward sync; returns a summary text.
  std::function<Resultado<std::string>(App&, bool completa)> sincronizarDesdeNubeInterno;
  std::function<void(App&)> SincronizarTasaBCV;
  std::function<Resultado<std::string>(App&)> GenerarCodigoTerminal;
  std::function<void(App&, std::string codigo)> subirCodigoTerminalNube;
};

// The process-wide slots, with their defaults in place.
ServiciosPosteriores& servicios();

}  // namespace tarvo
