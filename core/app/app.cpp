/*
 * Holds the state that operations and workers share. One mutex guards the database handle, its
 * path, the user id, the instance lock and the close hook, while the window context is atomic and
 * read without it. Getters return copies, which callers use after the mutex is released.
 */
#include "core/app/app.h"

#include "core/base_datos/pool.h"

namespace tarvo {

// `parada` is copied into stopCh_ and moved only into tareas_, which is declared, and so
// initialised, after it; swapping the two members would leave stopCh_ null.
App::App(std::shared_ptr<SenalParada> parada, std::unique_ptr<BloqueoInstancia> bloqueo)
    : stopCh_(parada), singleLock_(std::move(bloqueo)), tareas_(std::move(parada)) {}

App::~App() = default;

void App::emitir(const std::string& nombre, const nlohmann::json& datos) const {
  if (auto* c = ctx()) c->emitir(nombre, datos);
}

std::shared_ptr<bd::Pool> App::db() const {
  std::lock_guard lk(m_);
  return db_;
}

void App::fijarDb(std::shared_ptr<bd::Pool> p) {
  std::lock_guard lk(m_);
  db_ = std::move(p);
}

std::string App::dbPath() const {
  std::lock_guard lk(m_);
  return dbPath_;
}

void App::fijarDbPath(std::string ruta) {
  std::lock_guard lk(m_);
  dbPath_ = std::move(ruta);
}

std::string App::CurrentUserID() const {
  std::lock_guard lk(m_);
  return CurrentUserID_;
}

void App::fijarCurrentUserID(std::string id) {
  std::lock_guard lk(m_);
  CurrentUserID_ = std::move(id);
}

void App::signalStop() {
  std::call_once(stopOnce_, [this] {
    if (stopCh_) stopCh_->disparar();
  });
}

bool App::sleepOrStop(std::chrono::steady_clock::duration d) const { return tareas_.senal().esperar(d); }

bool App::tieneBloqueo() const {
  std::lock_guard lk(m_);
  return singleLock_ != nullptr;
}

void App::cerrarBloqueo() {
  std::lock_guard lk(m_);
  if (singleLock_) {
    singleLock_->cerrar();
    singleLock_.reset();
  }
}

void App::fijarAlPedirCierre(std::function<void()> f) {
  std::lock_guard lk(m_);
  alPedirCierre_ = std::move(f);
}

// The hook is copied out and called unlocked, because it may call methods such as cerrarBloqueo
// that take m_, which is not recursive.
void App::pedirCierre() {
  std::function<void()> f;
  {
    std::lock_guard lk(m_);
    f = alPedirCierre_;
  }
  if (f) f();
  else signalStop();
}

}  // namespace tarvo
