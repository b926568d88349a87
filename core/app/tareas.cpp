#include "core/app/tareas.h"

#include <algorithm>

#include "platform/registro.h"

namespace tarvo {

namespace {
// Idle threads kept for the next launches; a burst beyond this ends its extra threads.
constexpr std::size_t kMaxOciosos = 4;
}  // namespace

Tareas::Tareas(std::shared_ptr<SenalParada> parada, std::chrono::milliseconds ocio)
    : parada_(parada ? std::move(parada) : std::make_shared<SenalParada>()), ocio_(ocio) {}

Tareas::~Tareas() {
  detener(std::chrono::milliseconds(0));
  std::list<Obrero> resto;
  {
    std::lock_guard lk(m_);
    resto.swap(obreros_);  // the nodes stay where they are: running loops keep theirs
  }
  for (auto& o : resto) o.hilo.join();
}

void Tareas::recogerSalidos(std::unique_lock<std::mutex>& lk) {
  std::list<Obrero> hechos;
  for (auto it = obreros_.begin(); it != obreros_.end();) {
    auto sig = std::next(it);
    if (it->salio) hechos.splice(hechos.end(), obreros_, it);
    it = sig;
  }
  lk.unlock();
  for (auto& o : hechos) o.hilo.join();  // already leaving: does not block
  lk.lock();
}

void Tareas::bucle(std::list<Obrero>::iterator it) {
  std::unique_lock lk(m_);
  for (;;) {
    if (!it->trabajo) {
      it->despertar.wait_for(lk, ocio_, [&] { return it->trabajo || cerrada_; });
      if (!it->trabajo) {
        it->salio = true;
        return;
      }
    }
    auto f = std::move(it->trabajo);
    it->trabajo = nullptr;
    lk.unlock();
    try {
      f(*parada_);
    } catch (const std::exception& e) {
      logf("[Tareas] {} terminó con un error: {}", it->nombre, e.what());
    } catch (...) {
      logf("[Tareas] {} terminó con un error", it->nombre);
    }
    f = nullptr;  // what the task holds goes with it, not with the next one
    lk.lock();
    it->ocupado = false;
    cv_.notify_all();
    const auto ociosos = std::count_if(obreros_.begin(), obreros_.end(), [](const Obrero& o) {
      return !o.ocupado && !o.salio;
    });
    if (cerrada_ || static_cast<std::size_t>(ociosos) > kMaxOciosos) {
      it->salio = true;
      return;
    }
  }
}

bool Tareas::lanzar(std::string nombre, std::function<void(const SenalParada&)> f) {
  std::unique_lock lk(m_);
  // Joining the ended threads lets the lock go, and the close may begin
  // meanwhile: a thread started after it would outlive the owner's wait.
  recogerSalidos(lk);
  if (cerrada_) {
    logf("[Tareas] {} no se inicia: el programa se está cerrando", nombre);
    return false;
  }
  auto libre = std::find_if(obreros_.begin(), obreros_.end(),
                            [](const Obrero& o) { return !o.ocupado && !o.salio; });
  const bool nuevo = libre == obreros_.end();
  if (nuevo) libre = obreros_.emplace(obreros_.end());
  libre->nombre = std::move(nombre);
  libre->trabajo = std::move(f);
  libre->ocupado = true;
  if (!nuevo) {
    libre->despertar.notify_one();
    return true;
  }
  try {
    libre->hilo = std::thread([this, libre] { bucle(libre); });
  } catch (...) {
    obreros_.erase(libre);  // no thread: nothing would ever end it
    throw;
  }
  return true;
}

bool Tareas::detener(std::chrono::milliseconds limite) {
  parada_->disparar();
  std::unique_lock lk(m_);
  cerrada_ = true;
  for (auto& o : obreros_) o.despertar.notify_one();
  const auto propio = std::this_thread::get_id();
  auto pendientes = [&] {
    return std::any_of(obreros_.begin(), obreros_.end(),
                       [&](const Obrero& o) { return o.ocupado && o.hilo.get_id() != propio; });
  };
  cv_.wait_for(lk, limite, [&] { return !pendientes(); });
  bool todas = true;
  for (const auto& o : obreros_) {
    if (!o.ocupado || o.hilo.get_id() == propio) continue;
    todas = false;
    if (limite.count() > 0) logf("[Tareas] {} sigue en ejecución al cerrar", o.nombre);
  }
  recogerSalidos(lk);
  return todas;
}

std::vector<std::string> Tareas::enCurso() const {
  std::lock_guard lk(m_);
  std::vector<std::string> r;
  for (const auto& o : obreros_)
    if (o.ocupado) r.push_back(o.nombre);
  return r;
}

}  // namespace tarvo
