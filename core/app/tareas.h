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
  // A thread whose task ended waits up to `ocio` for the next launch.
  explicit Tareas(std::shared_ptr<SenalParada> parada = nullptr,
                  std::chrono::milliseconds ocio = std::chrono::seconds(5));
  // Stops and waits for every task, however long they take.
  ~Tareas();
  Tareas(const Tareas&) = delete;
  Tareas& operator=(const Tareas&) = delete;

  // Runs `f` at once in a thread of its own (an idle one when there is one,
  // never behind a running task). Once `detener` has begun nothing new
  // starts: false then.
  bool lanzar(std::string nombre, std::function<void(const SenalParada&)> f);

  // Fires the signal and waits up to `limite` for the tasks (never for the
  // task that calls it); logs each one still running by name. True when
  // all ended.
  bool detener(std::chrono::milliseconds limite);

  const SenalParada& senal() const { return *parada_; }
  std::vector<std::string> enCurso() const;

 private:
  // A thread that runs one task after another; between them it is idle.
  struct Obrero {
    std::thread hilo;
    std::string nombre;  // the task it runs, or ran last
    std::function<void(const SenalParada&)> trabajo;  // handed over, not yet taken
    bool ocupado = false;
    bool salio = false;  // its loop has returned: only the join is left
    std::condition_variable despertar;
  };
  void bucle(std::list<Obrero>::iterator it);
  void recogerSalidos(std::unique_lock<std::mutex>& lk);

  std::shared_ptr<SenalParada> parada_;
  const std::chrono::milliseconds ocio_;
  mutable std::mutex m_;
  std::condition_variable cv_;  // a task ended
  std::list<Obrero> obreros_;
  bool cerrada_ = false;
};

}  // namespace tarvo
