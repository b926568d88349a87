#pragma once
// Fan-out of back-end events to every open event stream. Each subscriber has
// its own bounded queue, so a stalled page cannot grow memory without end.
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tarvo::puente {

class BusEventos {
 public:
  struct Suscripcion;

  std::shared_ptr<Suscripcion> suscribir();
  void desuscribir(const std::shared_ptr<Suscripcion>& s);

  // `datos` is already-serialised JSON.
  void publicar(const std::string& nombre, const std::string& datos);

  // Next frame for `s`, if one is waiting; never blocks (the stream
  // sleeps in the server until the next publication wakes it).
  std::optional<std::string> tomar(const std::shared_ptr<Suscripcion>& s);

  // No more frames, for good (server stopping).
  void cerrar();
  bool cerrado() const;

  static constexpr std::size_t kMaxPendientes = 512;

 private:
  mutable std::mutex m_;
  std::list<std::shared_ptr<Suscripcion>> subs_;
  bool cerrado_ = false;
};

struct BusEventos::Suscripcion {
  std::deque<std::string> pendientes;
};

}  // namespace tarvo::puente
