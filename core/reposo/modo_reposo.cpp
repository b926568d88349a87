/*
 * Keeps one rest flag and one wake-up hook per App. Workers poll the atomic flag without locking,
 * while the mutex guards just the hook, which is installed and fired from different places.
 */
#include "core/reposo/modo_reposo.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "core/app/app.h"
#include "platform/registro.h"

namespace tarvo {

namespace {

struct EstadoReposo {
  std::atomic<int> reposo{0};
  std::mutex m;
  std::function<void()> alDespertar;
};

}  // namespace

bool modoReposo(App& app) { return app.estado<EstadoReposo>().reposo.load() == 1; }

void fijarAlDespertarReposo(App& app, std::function<void()> fn) {
  auto& e = app.estado<EstadoReposo>();
  std::lock_guard lk(e.m);
  e.alDespertar = std::move(fn);
}

void SetModoReposo(App& app, bool on) {
  auto& e = app.estado<EstadoReposo>();
  if (on) {
    e.reposo.exchange(1);
    logf("[PowerSaver] Entrando en Modo Reposo Inteligente (Catálogo en pausa; recepción de comandas de cocina sigue 100% activa)");
    return;
  }
  // The exchange hands the old value to one caller, so two wake-ups at once start the hook a
  // single time.
  const int antes = e.reposo.exchange(0);
  logf("[PowerSaver] Despertando de Modo Reposo Inteligente");
  if (antes != 1) return;
  std::function<void()> fn;
  {
    // Copied under the lock and launched outside it, so installing a hook never waits for a
    // running one.
    std::lock_guard lk(e.m);
    fn = e.alDespertar;
  }
  if (fn) app.tareas().lanzar("recepción al despertar", [fn = std::move(fn)](const SenalParada&) { fn(); });
}

}  // namespace tarvo
