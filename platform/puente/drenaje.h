#pragma once
// Sockets answered before their body was read (a body over the limit). A
// client that sends the body whole before reading would meet a reset, and
// lose the answer, if the socket closed with its data unread: what it still
// sends is read and dropped until it closes, falls silent or a deadline
// passes.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvo::puente {

class Drenaje {
 public:
  using Reloj = std::chrono::steady_clock;

  // At most `maximo` sockets at once; one more is closed at once, as it
  // would have been.
  Drenaje(std::chrono::milliseconds silencio, std::chrono::milliseconds total, std::size_t maximo);
  ~Drenaje();
  Drenaje(const Drenaje&) = delete;
  Drenaje& operator=(const Drenaje&) = delete;

  // Takes `fd` (a duplicate of a socket whose answer is already sent): no
  // more is written to it, what arrives is dropped.
  void agregar(int fd);

  std::size_t pendientes() const;

 private:
  struct Socket {
    int fd;
    Reloj::time_point silencio, limite;
  };
  void correr();
  // Reads what is there; false when the socket is done (closed, failed).
  bool vaciar(int fd);

  const std::chrono::milliseconds silencio_, total_;
  const std::size_t maximo_;
  int despertador_ = -1;
  mutable std::mutex m_;
  std::vector<Socket> sockets_;
  bool parando_ = false;
  std::thread hilo_;
};

}  // namespace tarvo::puente
