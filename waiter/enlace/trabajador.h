#pragma once
// The waiter worker: makes sure the cloud knows the pairing code, sweeps
// once at start, then takes waiters' requests in at every tick (10 s, 30 s
// at rest) and reconciles the live accounts every ninth tick while awake.
// What it runs and how it pauses are kept per App, so tests drive the
// schedule without waiting.
#include <atomic>
#include <chrono>
#include <functional>

namespace tarvo {
class App;
}

namespace tarvo::waiter {

struct AccionesMesero {
  AccionesMesero();
  std::function<void(App&)> recibir;                 // one intake run
  std::function<void(App&, bool forzar)> conciliar;  // the live accounts' reconciliation
  // Pauses; true when the program is stopping.
  std::function<bool(App&, std::chrono::steady_clock::duration)> pausar;
  std::chrono::seconds pausaDespierto{10};
  std::chrono::seconds pausaReposo{30};
};

AccionesMesero& accionesMesero(App& app);

// IFNULL(modulo_mesero_activo, 0) == 1; false without a database or on a failed read.
bool moduloMeseroActivo(App& app);

// Returns at once; the loop runs as a task of its own, one per App.
void StartMeseroSyncWorker(App& app);

}  // namespace tarvo::waiter
