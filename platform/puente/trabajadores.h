#pragma once
// The bridge's workers: operations run here, never on the thread that reads
// and writes the sockets, so a slow operation delays only its own call.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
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
  // One worker's own wake-up and the call handed straight to it.
  struct Hilo {
    std::condition_variable cv;
    std::function<void()> trabajo;
  };
  void bucle(Hilo& h);

  std::mutex m_;
  // Idle workers, the last to finish on top: a call goes to the one whose
  // caches and allocator are still warm. Calls queue only when none idles.
  std::vector<Hilo*> ociosos_;
  std::deque<std::function<void()>> cola_;
  std::vector<std::unique_ptr<Hilo>> estados_;
  std::vector<std::thread> hilos_;
  bool parando_ = false;
};

}  // namespace tarvo::puente
