#pragma once
// The bridge's workers: operations run here, never on the thread that reads
// and writes the sockets, so a slow operation delays only its own call.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvo::puente {

class Trabajadores {
 public:
  explicit Trabajadores(int hilos);
  ~Trabajadores();
  Trabajadores(const Trabajadores&) = delete;
  Trabajadores& operator=(const Trabajadores&) = delete;

  // False once stopping: the caller answers the request itself.
  bool encargar(std::function<void()> trabajo);

  // Runs what is already queued, then joins every worker.
  void detener();

 private:
  void bucle();

  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> cola_;
  std::vector<std::thread> hilos_;
  bool parando_ = false;
};

}  // namespace tarvo::puente
