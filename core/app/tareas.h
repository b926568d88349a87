#pragma once
// Every background task of the program has one owner: it starts them, tells
// them to stop and waits for them, so none outlives the App it uses.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/app/senal_parada.h"

namespace tarvo {

class Tareas {
 public:
  // `parada` is the signal every task receives; null makes one of its own.
  explicit Tareas(std::shared_ptr<SenalParada> parada = nullptr);
  // Stops and waits for every task, however long they take.
  ~Tareas();
  Tareas(const Tareas&) = delete;
  Tareas& operator=(const Tareas&) = delete;

  // Runs `f` in a task of its own. Once `detener` has begun nothing new
  // starts: false then.
  bool lanzar(std::string nombre, std::function<void(const SenalParada&)> f);

  // Fires the signal and waits up to `limite` for the tasks (never for the
  // task that calls it); logs each one still running by name. True when
  // all ended.
  bool detener(std::chrono::milliseconds limite);

  const SenalParada& senal() const { return *parada_; }
  std::vector<std::string> enCurso() const;

 private:
  struct Tarea {
    std::string nombre;
    std::thread hilo;
    bool terminada = false;
  };
  void recogerTerminadas(std::unique_lock<std::mutex>& lk);

  std::shared_ptr<SenalParada> parada_;
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::list<Tarea> tareas_;
  bool cerrada_ = false;
};

}  // namespace tarvo
