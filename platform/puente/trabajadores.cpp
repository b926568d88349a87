#include "platform/puente/trabajadores.h"

#include <algorithm>

namespace tarvo::puente {

Trabajadores::Trabajadores(int hilos) {
  if (hilos < 1) hilos = 1;
  const auto n = static_cast<std::size_t>(hilos);
  estados_.reserve(n);
  ociosos_.reserve(n);
  hilos_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    Hilo& h = *estados_.emplace_back(std::make_unique<Hilo>());
    hilos_.emplace_back([this, &h] { bucle(h); });
  }
}

Trabajadores::~Trabajadores() { detener(); }

bool Trabajadores::encargar(std::function<void()> trabajo) {
  std::unique_lock lk(m_);
  if (parando_) return false;
  if (ociosos_.empty()) {
    cola_.push_back(std::move(trabajo));
    return true;
  }
  Hilo* h = ociosos_.back();
  ociosos_.pop_back();
  h->trabajo = std::move(trabajo);
  lk.unlock();
  h->cv.notify_one();
  return true;
}

void Trabajadores::detener() {
  {
    std::lock_guard lk(m_);
    parando_ = true;
  }
  for (auto& h : estados_) h->cv.notify_all();
  for (auto& h : hilos_)
    if (h.joinable()) h.join();
  hilos_.clear();
}

void Trabajadores::bucle(Hilo& h) {
  std::unique_lock lk(m_);
  for (;;) {
    std::function<void()> t;
    if (h.trabajo) {
      t = std::move(h.trabajo);
      h.trabajo = nullptr;
    } else if (!cola_.empty()) {
      t = std::move(cola_.front());
      cola_.pop_front();
    } else if (parando_) {
      return;
    } else {
      ociosos_.push_back(&h);
      h.cv.wait(lk, [&] { return h.trabajo || parando_; });
      // Stopping wakes it without a call: it leaves the idle ones itself.
      if (!h.trabajo) ociosos_.erase(std::find(ociosos_.begin(), ociosos_.end(), &h));
      continue;
    }
    lk.unlock();
    t();
    t = nullptr;
    lk.lock();
  }
}

}  // namespace tarvo::puente
