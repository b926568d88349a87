/*
 * Copies each published event into the queue of every current subscriber, from which its stream
 * takes frames one by one. One mutex guards the list, all the queues and the closed flag. A
 * subscriber gets only what is published after suscribir.
 */
#include "platform/puente/eventos.h"

#include <algorithm>

namespace tarvo::puente {

std::shared_ptr<BusEventos::Suscripcion> BusEventos::suscribir() {
  auto s = std::make_shared<Suscripcion>();
  std::lock_guard lk(m_);
  subs_.push_back(s);
  return s;
}

void BusEventos::desuscribir(const std::shared_ptr<Suscripcion>& s) {
  std::lock_guard lk(m_);
  subs_.remove(s);
}

void BusEventos::publicar(const std::string& nombre, const std::string& datos) {
  // The blank line ends the frame, so datos must hold no line break of its own.
  std::string trama = "event: " + nombre + "\ndata: " + datos + "\n\n";
  {
    std::lock_guard lk(m_);
    if (cerrado_) return;
    for (auto& s : subs_) {
      // At 512 waiting frames the oldest gives way to the new one.
      if (s->pendientes.size() >= kMaxPendientes) s->pendientes.pop_front();
      s->pendientes.push_back(trama);
    }
  }
}

std::optional<std::string> BusEventos::tomar(const std::shared_ptr<Suscripcion>& s) {
  std::lock_guard lk(m_);
  // Closing also withholds frames already queued.
  if (cerrado_ || s->pendientes.empty()) return std::nullopt;
  std::string t = std::move(s->pendientes.front());
  s->pendientes.pop_front();
  return t;
}

void BusEventos::cerrar() {
  std::lock_guard lk(m_);
  cerrado_ = true;
}

bool BusEventos::cerrado() const {
  std::lock_guard lk(m_);
  return cerrado_;
}

}  // namespace tarvo::puente
