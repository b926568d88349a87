#pragma once
// Fan-out of back-end events to every open event stream. Each subscriber has
// its own bounded queue, so a stalled page cannot grow memory without end.
#include <chrono>
#include <condition_variable>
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

  // Next frame for `s`, waiting at most `espera`; none on time-out or stop.
  std::optional<std::string> siguiente(const std::shared_ptr<Suscripcion>& s, std::chrono::milliseconds espera);

  // Wakes every stream for good (server stopping).
  void cerrar();
  bool cerrado() const;

  static constexpr std::size_t kMaxPendientes = 512;

 private:
  mutable std::mutex m_;
  std::condition_variable cv_;
  std::list<std::shared_ptr<Suscripcion>> subs_;
  bool cerrado_ = false;
};

struct BusEventos::Suscripcion {
  std::deque<std::string> pendientes;
};

}  // namespace tarvo::puente
