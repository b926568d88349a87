#pragma once
// Sets or clears an environment variable for the test's lifetime, and puts
// back what was there before.
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace tarvo::pruebas {

class Entorno {
 public:
  Entorno(const char* nombre, const char* valor) : nombre_(nombre) {
    if (const char* v = std::getenv(nombre)) antes_ = v;
    if (valor) ::setenv(nombre, valor, 1); else ::unsetenv(nombre);
  }
  ~Entorno() {
    if (antes_) ::setenv(nombre_, antes_->c_str(), 1); else ::unsetenv(nombre_);
  }
  Entorno(const Entorno&) = delete;
  Entorno& operator=(const Entorno&) = delete;

 private:
  const char* nombre_;
  std::optional<std::string> antes_;
};

}  // namespace tarvo::pruebas
