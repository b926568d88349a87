#pragma once
// The single-instance lock: a loopback TCP listener that never accepts.
// Holding the port is the lock; the kernel frees it when the process dies.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class BloqueoInstancia {
 public:
  ~BloqueoInstancia();
  BloqueoInstancia(const BloqueoInstancia&) = delete;
  BloqueoInstancia& operator=(const BloqueoInstancia&) = delete;

  // Fails when another process already listens on host:puerto.
  static Resultado<std::unique_ptr<BloqueoInstancia>> tomar(const std::string& host, std::uint16_t puerto);

  void cerrar();

 private:
  explicit BloqueoInstancia(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace tarvo
