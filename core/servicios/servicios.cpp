#include "core/servicios/servicios.h"

#include <atomic>
#include <chrono>

#include "core/app/app.h"
#include "platform/registro.h"

namespace tarvo {

namespace {

using namespace std::chrono_literals;

// A worker loop that only waits for the stop signal, once per process.
void bucleUnico(App& app, std::atomic<bool>& activo, std::chrono::seconds pausa, const char* duplicado) {
  bool esperado = false;
  if (!activo.compare_exchange_strong(esperado, true)) {
    logf("{}", duplicado);
    return;
  }
  while (!app.sleepOrStop(pausa)) {
  }
  activo.store(false);
}

ServiciosPosteriores porDefecto() {
  static std::atomic<bool> salida{false}, entrada{false};
  ServiciosPosteriores s;
  // Placeholder until the outbox worker lands.
  s.StartSyncWorker = [](App& app, std::string, std::string) {
    bucleUnico(app, salida, 10s, "[SyncWorker] Worker ya está en ejecución, ignorando llamada duplicada.");
  };
  // Placeholder until the inward sync lands.
  s.StartInwardSyncWorker = [](App& app) {
    bucleUnico(app, entrada, 300s, "[InwardSync] Worker ya está en ejecución. Omitiendo arranque duplicado.");
  };
  // Placeholder until the waiter link lands.
  s.StartMeseroSyncWorker = [](App&) {};
  s.sincronizarDesdeNubeInterno = [](App&, bool) -> Resultado<std::string> {
    return std::string("No hay Credenciales configuradas");
  };
  s.SincronizarTasaBCV = [](App&) {};
  s.GenerarCodigoTerminal = [](App&) -> Resultado<std::string> { return std::string(); };
  s.subirCodigoTerminalNube = [](App&, std::string) {};
  return s;
}

}  // namespace

ServiciosPosteriores& servicios() {
  static ServiciosPosteriores s = porDefecto();
  return s;
}

}  // namespace tarvo
