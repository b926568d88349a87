#pragma once
// This process's standard error, where the log lines go, written to a file
// while the object lives, so that a test can wait for a line as it comes:
//
//   pruebas::RegistroCapturado registro;
//   ... // something that logs from another thread
//   ASSERT_TRUE(registro.esperar("[SyncWorker] Iniciando", 1));
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "tests_comun/carpeta_temporal.h"

namespace tarvo::pruebas {

class RegistroCapturado {
 public:
  RegistroCapturado() : ruta_(carpeta_ / "stderr.txt") {
    std::fflush(stderr);
    previo_ = ::dup(STDERR_FILENO);
    const int fd = ::open(ruta_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  ~RegistroCapturado() {
    std::fflush(stderr);
    ::dup2(previo_, STDERR_FILENO);
    ::close(previo_);
  }
  RegistroCapturado(const RegistroCapturado&) = delete;
  RegistroCapturado& operator=(const RegistroCapturado&) = delete;

  std::string texto() const {
    std::ifstream f(ruta_);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }

  // How many times `linea` has been written so far.
  std::size_t veces(std::string_view linea) const {
    const std::string t = texto();
    std::size_t n = 0;
    for (auto i = t.find(linea); i != std::string::npos; i = t.find(linea, i + linea.size())) ++n;
    return n;
  }

  // Until `linea` has been written `n` times (a bound for a hung process, not
  // a speed limit).
  bool esperar(std::string_view linea, std::size_t n = 1,
               std::chrono::milliseconds limite = std::chrono::seconds(30)) const {
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (veces(linea) < n) {
      if (std::chrono::steady_clock::now() > fin) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

 private:
  CarpetaTemporal carpeta_;
  std::string ruta_;
  int previo_ = -1;
};

}  // namespace tarvo::pruebas
