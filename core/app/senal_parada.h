#pragma once
// The application's stop signal: fires once, stays fired, wakes every waiter.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarvo {

class SenalParada {
 public:
  // Idempotent, from any thread.
  void disparar();
  bool disparada() const;

  // Waits `d` or until the signal fires; true when it fired.
  bool esperar(std::chrono::steady_clock::duration d) const;

 private:
  mutable std::mutex m_;
  mutable std::condition_variable cv_;
  bool disparada_ = false;
};

}  // namespace tarvo
