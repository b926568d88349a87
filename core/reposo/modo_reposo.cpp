#include "core/reposo/modo_reposo.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/registro.h"

namespace tarvo {

namespace {

std::atomic<int> gReposo{0};

std::mutex& mutexHook() {
  static std::mutex m;
  return m;
}

std::function<void()>& hookDespertar() {
  static std::function<void()> fn;
  return fn;
}

}  // namespace

bool modoReposo() { return gReposo.load() == 1; }

void fijarAlDespertarReposo(std::function<void()> fn) {
  std::lock_guard lk(mutexHook());
  hookDespertar() = std::move(fn);
}

void SetModoReposo(bool on) {
  if (on) {
    gReposo.exchange(1);
    logf("[PowerSaver] Entrando en Modo Reposo Inteligente (Catálogo en pausa; recepción de comandas de cocina sigue 100% activa)");
    return;
  }
  const int antes = gReposo.exchange(0);
  logf("[PowerSaver] Despertando de Modo Reposo Inteligente");
  if (antes != 1) return;
  std::function<void()> fn;
  {
    std::lock_guard lk(mutexHook());
    fn = hookDespertar();
  }
  if (fn) std::thread(std::move(fn)).detach();
}

}  // namespace tarvo
