#pragma once
// What the core starts or calls in subsystems built after it (cloud sync,
// waiter devices, exchange rate). Each App has its own slots; those
// subsystems fill them from their start-up, and until they do each slot does
// the least its callers need.
#include <functional>
#include <string>
#include <utility>

#include "platform/resultado.h"

namespace tarvo {

class App;

struct ServiciosPosteriores {
  ServiciosPosteriores();

  // Each runs in the calling task until the stop signal fires.
  std::function<void(App&, std::string url, std::string key)> StartSyncWorker;
  std::function<void(App&)> StartInwardSyncWorker;
  std::function<void(App&)> StartMeseroSyncWorker;
  // One inward sync; returns a summary text.
  std::function<Resultado<std::string>(App&, bool completa)> sincronizarDesdeNubeInterno;
  std::function<void(App&)> SincronizarTasaBCV;
  // The stored pairing code, else a new one made (and published) by
  // GenerarCodigoTerminal.
  std::function<Resultado<std::string>(App&)> ObtenerCodigoTerminal;
  std::function<Resultado<std::string>(App&)> GenerarCodigoTerminal;
  std::function<void(App&, std::string codigo)> subirCodigoTerminalNube;
};

// The slots of `app`, with their defaults in place until filled.
ServiciosPosteriores& servicios(App& app);

// Which cloud work a moment of the program starts, in this order: the outbox
// worker; the rate and a first pull, waited for; the inward worker; the
// waiter link; a fresh pairing code, made and uploaded in the background.
struct ArranqueNube {
  bool salida = true;
  std::string url, clave;  // the settings' cloud address and key, for the outbox
  bool puesta = false;
  bool mesero = true;
  bool codigo = false;
};

// Starts them on the App's tasks. Each worker refuses a second instance, so
// starting again starts nothing twice.
void iniciarTrabajadoresNube(App& app, const ArranqueNube& que);

}  // namespace tarvo
