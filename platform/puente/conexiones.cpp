/*
 * Tracks every open connection through the stages of a request, holding each in exactly one of
 * five lists under a single mutex. Entering a stage appends at the back, so the front of a list is
 * the one that came in first and the first to be cut. A cut connection moves to cortadas_ and
 * stays allocated there until cerrar removes and frees it.
 */
#include "platform/puente/conexiones.h"

#include <sys/socket.h>

#include <utility>

namespace tarvo::puente {

struct Conexiones::Conexion {
  int fd;
  Reloj::time_point inicio;
  Lista* lista = nullptr;
  Lista::iterator pos;
  bool confiable = false;
};

Conexiones::~Conexiones() {
  for (Lista* l : {&esperando_, &cuerpo_, &ocupadas_, &reposo_, &cortadas_})
    for (Conexion* c : *l) delete c;
}

// The caller holds m_. Splicing relinks the existing node without allocating; only a connection
// fresh from abrir, with no list yet, needs push_back.
void Conexiones::mover(Conexion* c, Lista& destino, Reloj::time_point ahora) {
  if (c->lista == &cortadas_) return;  // already on its way out
  c->inicio = ahora;
  if (c->lista) {
    destino.splice(destino.end(), *c->lista, c->pos);
  } else {
    destino.push_back(c);
  }
  c->pos = std::prev(destino.end());
  c->lista = &destino;
}

// The caller holds m_. The descriptor is not closed and c is not freed, so the pointer abrir gave
// out stays valid until cerrar.
void Conexiones::cortar(Conexion* c) {
  ::shutdown(c->fd, SHUT_RDWR);
  cortadas_.splice(cortadas_.end(), *c->lista, c->pos);
  c->lista = &cortadas_;
}

Conexiones::Conexion* Conexiones::abrir(int fd, Reloj::time_point ahora) {
  auto* c = new Conexion{fd, ahora};
  std::lock_guard lk(m_);
  mover(c, esperando_, ahora);
  while (esperando_.size() > plazos_.maxEsperando) cortar(esperando_.front());
  return c;
}

void Conexiones::cerrar(Conexion* c) {
  if (!c) return;
  {
    std::lock_guard lk(m_);
    c->lista->erase(c->pos);
  }
  delete c;
}

void Conexiones::cabecerasRecibidas(Conexion* c, Reloj::time_point ahora) {
  std::lock_guard lk(m_);
  mover(c, cuerpo_, ahora);
}

void Conexiones::cuerpoRecibido(Conexion* c) {
  std::lock_guard lk(m_);
  // Passing its own inicio keeps the earlier time; vigilar does not look at ocupadas_.
  mover(c, ocupadas_, c->inicio);
}

bool Conexiones::marcarConfiable(Conexion* c) {
  std::lock_guard lk(m_);
  return !std::exchange(c->confiable, true);
}

bool Conexiones::confiable(const Conexion* c) const {
  std::lock_guard lk(m_);
  return c->confiable;
}

void Conexiones::respondida(Conexion* c, Reloj::time_point ahora) {
  std::lock_guard lk(m_);
  if (c->confiable) {
    mover(c, reposo_, ahora);
    while (reposo_.size() > plazos_.maxReposo) cortar(reposo_.front());
  } else {
    mover(c, esperando_, ahora);
  }
}

// Stops at the first connection still in time, as those behind it entered later. With a 2000 ms
// limit, one waiting exactly 2000 ms stays and one at 2001 ms is cut.
void Conexiones::cortarVencidas(Lista& l, std::chrono::milliseconds plazo, Reloj::time_point ahora) {
  while (!l.empty() && ahora - l.front()->inicio > plazo) cortar(l.front());
}

void Conexiones::vigilar(Reloj::time_point ahora) {
  std::lock_guard lk(m_);
  cortarVencidas(esperando_, plazos_.cabeceras, ahora);
  cortarVencidas(cuerpo_, plazos_.cuerpo, ahora);
}

std::size_t Conexiones::abiertas() const {
  std::lock_guard lk(m_);
  // Cut connections still count until cerrar is called for them.
  return esperando_.size() + cuerpo_.size() + ocupadas_.size() + reposo_.size() + cortadas_.size();
}

}  // namespace tarvo::puente
