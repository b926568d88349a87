#include "platform/registro.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace tarvo {

void escribirLog(std::string_view linea) {
  static std::mutex m;
  // The stamp changes once a second: it is formatted once for that second.
  static std::time_t segundo = -1;
  static char sello[32];
  static size_t largoSello = 0;
  std::string salida;
  salida.reserve(linea.size() + 24);
  std::lock_guard lk(m);
  if (const std::time_t t = std::time(nullptr); t != segundo) {
    std::tm local{};
    localtime_r(&t, &local);
    largoSello = std::strftime(sello, sizeof sello, "%Y/%m/%d %H:%M:%S ", &local);
    segundo = t;
  }
  salida.append(sello, largoSello).append(linea);
  if (salida.back() != '\n') salida.push_back('\n');
  // One write a line, never held back: a crash loses no line.
  std::fwrite(salida.data(), 1, salida.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tarvo
