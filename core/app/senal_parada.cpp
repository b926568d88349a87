/*
 * Keeps a mutex-guarded flag and a condition variable that wakes its waiters.
 */
#include "core/app/senal_parada.h"

namespace tarvo {

void SenalParada::disparar() {
  {
    std::lock_guard lk(m_);
    if (disparada_) return;
    disparada_ = true;
  }
  cv_.notify_all();
}

bool SenalParada::disparada() const {
  std::lock_guard lk(m_);
  return disparada_;
}

bool SenalParada::esperar(std::chrono::steady_clock::duration d) const {
  std::unique_lock lk(m_);
  // The predicate ignores spurious wake-ups and returns at once when already fired.
  return cv_.wait_for(lk, d, [this] { return disparada_; });
}

}  // namespace tarvo
