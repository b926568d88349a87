#include "core/app/tareas.h"

#include <algorithm>

#include "platform/registro.h"

namespace tarvo {

Tareas::Tareas(std::shared_ptr<SenalParada> parada)
    : parada_(parada ? std::move(parada) : std::make_shared<SenalParada>()) {}

Tareas::~Tareas() {
  detener(std::chrono::milliseconds(0));
  std::list<Tarea> resto;
  {
    std::lock_guard lk(m_);
    resto.swap(tareas_);
  }
  for (auto& t : resto) t.hilo.join();
}

void Tareas::recogerTerminadas(std::unique_lock<std::mutex>& lk) {
  std::list<Tarea> hechas;
  for (auto it = tareas_.begin(); it != tareas_.end();) {
    auto sig = std::next(it);
    if (it->terminada) hechas.splice(hechas.end(), tareas_, it);
    it = sig;
  }
  lk.unlock();
  for (auto& t : hechas) t.hilo.join();  // already returned: does not block
  lk.lock();
}

bool Tareas::lanzar(std::string nombre, std::function<void(const SenalParada&)> f) {
  std::unique_lock lk(m_);
  if (cerrada_) {
    logf("[Tareas] {} no se inicia: el programa se está cerrando", nombre);
    return false;
  }
  recogerTerminadas(lk);
  auto& t = tareas_.emplace_back();
  t.nombre = std::move(nombre);
  auto it = std::prev(tareas_.end());
  t.hilo = std::thread([this, it, f = std::move(f)] {
    struct AlTerminar {
      Tareas* self;
      std::list<Tarea>::iterator it;
      ~AlTerminar() {
        {
          std::lock_guard lk(self->m_);
          it->terminada = true;
        }
        self->cv_.notify_all();
      }
    } fin{this, it};
    try {
      f(*parada_);
    } catch (const std::exception& e) {
      logf("[Tareas] {} terminó con un error: {}", it->nombre, e.what());
    } catch (...) {
      logf("[Tareas] {} terminó con un error", it->nombre);
    }
  });
  return true;
}

bool Tareas::detener(std::chrono::milliseconds limite) {
  parada_->disparar();
  std::unique_lock lk(m_);
  cerrada_ = true;
  const auto propio = std::this_thread::get_id();
  auto pendientes = [&] {
    return std::any_of(tareas_.begin(), tareas_.end(),
                       [&](const Tarea& t) { return !t.terminada && t.hilo.get_id() != propio; });
  };
  cv_.wait_for(lk, limite, [&] { return !pendientes(); });
  bool todas = true;
  for (const auto& t : tareas_) {
    if (t.terminada || t.hilo.get_id() == propio) continue;
    todas = false;
    if (limite.count() > 0) logf("[Tareas] {} sigue en ejecución al cerrar", t.nombre);
  }
  recogerTerminadas(lk);
  return todas;
}

std::vector<std::string> Tareas::enCurso() const {
  std::lock_guard lk(m_);
  std::vector<std::string> r;
  for (const auto& t : tareas_)
    if (!t.terminada) r.push_back(t.nombre);
  return r;
}

}  // namespace tarvo
