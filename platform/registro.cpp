#include "platform/registro.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace tarvo {

void escribirLog(std::string_view linea) {
  static std::mutex m;
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  char sello[32];
  std::strftime(sello, sizeof sello, "%Y/%m/%d %H:%M:%S ", &local);
  std::string salida = sello;
  salida.append(linea);
  if (salida.empty() || salida.back() != '\n') salida.push_back('\n');
  std::lock_guard lk(m);
  std::fwrite(salida.data(), 1, salida.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tarvo
