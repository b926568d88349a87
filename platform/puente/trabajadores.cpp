/*
 * Runs queued functions on a fixed set of threads: encargar appends under the mutex and wakes one
 * thread, which takes work from the front in bucle.
 */
#include "platform/puente/trabajadores.h"

namespace tarvo::puente {

Trabajadores::Trabajadores(int hilos) {
  if (hilos < 1) hilos = 1;
  hilos_.reserve(static_cast<std::size_t>(hilos));
  for (int i = 0; i < hilos; ++i) hilos_.emplace_back([this] { bucle(); });
}

Trabajadores::~Trabajadores() { detener(); }

bool Trabajadores::encargar(std::function<void()> trabajo) {
  {
    std::lock_guard lk(m_);
    if (parando_) return false;
    cola_.push_back(std::move(trabajo));
  }
  cv_.notify_one();
  return true;
}

void Trabajadores::detener() {
  {
    std::lock_guard lk(m_);
    parando_ = true;
  }
  cv_.notify_all();
  for (auto& h : hilos_)
    if (h.joinable()) h.join();
  hilos_.clear();
}

void Trabajadores::bucle() {
  for (;;) {
    std::function<void()> t;
    {
      std::unique_lock lk(m_);
      cv_.wait(lk, [&] { return parando_ || !cola_.empty(); });
      // An empty queue here means stopping, so work accepted before detener still runs first.
      if (cola_.empty()) return;
      t = std::move(cola_.front());
      cola_.pop_front();
    }
    // Run without the lock, so other threads can queue and take work.
    t();
  }
}

}  // namespace tarvo::puente
