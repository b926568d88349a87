#pragma once
// The one application object: what every operation and worker shares.
#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "core/app/senal_parada.h"
#include "core/app/tareas.h"
#include "platform/bloqueo_instancia.h"
#include "platform/ventana/contexto.h"

namespace tarvo {

namespace bd {
class Pool;
}

class App {
 public:
  // `parada` may be null: then signalStop does nothing and sleepOrStop
  // wakes only when the App's tasks are stopped (its destruction).
  App(std::shared_ptr<SenalParada> parada, std::unique_ptr<BloqueoInstancia> bloqueo);
  ~App();

  // The window shell's context; null until start-up.
  Contexto* ctx() const { return ctx_.load(); }
  void fijarCtx(Contexto* c) { ctx_.store(c); }
  // Emits to the page; does nothing before start-up.
  void emitir(const std::string& nombre, const nlohmann::json& datos) const;

  // The database handle may be replaced (relocation, restore) while others
  // hold the previous one: readers keep their copy alive.
  std::shared_ptr<bd::Pool> db() const;
  void fijarDb(std::shared_ptr<bd::Pool> p);
  std::string dbPath() const;
  void fijarDbPath(std::string ruta);

  std::string CurrentUserID() const;
  void fijarCurrentUserID(std::string id);

  void signalStop();
  bool sleepOrStop(std::chrono::steady_clock::duration d) const;
  const std::shared_ptr<SenalParada>& stopCh() const { return stopCh_; }

  bool tieneBloqueo() const;
  void cerrarBloqueo();

  // Every background task of this App; stopped and joined when it goes.
  Tareas& tareas() { return tareas_; }

  // How the program ends on its own (after an update is handed over): the
  // composition root installs its shutdown here; without one only the stop
  // signal fires.
  void fijarAlPedirCierre(std::function<void()> f);
  void pedirCierre();

  // The state a subsystem keeps for this App (its slots, caches, flags),
  // made on first use: a fresh App starts with fresh state, and core never
  // needs to know the types of the subsystems above it.
  template <class T>
  T& estado() {
    std::lock_guard l(mEstados_);
    auto& p = estados_[std::type_index(typeid(T))];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
  }

 private:
  std::atomic<Contexto*> ctx_{nullptr};
  mutable std::mutex m_;
  std::shared_ptr<bd::Pool> db_;
  std::string CurrentUserID_;
  std::string dbPath_;
  std::shared_ptr<SenalParada> stopCh_;
  std::once_flag stopOnce_;
  std::unique_ptr<BloqueoInstancia> singleLock_;
  std::function<void()> alPedirCierre_;
  std::mutex mEstados_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> estados_;
  // Last, so that it is destroyed first: tasks still see the rest alive.
  Tareas tareas_;
};

}  // namespace tarvo
