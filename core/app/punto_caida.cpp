/*
 * Parks the calling thread at a named point when two environment variables ask for it, and
 * otherwise returns at once.
 */
#include "core/app/punto_caida.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tarvo {

void puntoDeCaida(std::string_view punto) {
  const char* pruebas = std::getenv("TARVO_OPERACIONES_PRUEBA");
  const char* caida = std::getenv("TARVO_PRUEBA_CAIDA");
  if (!pruebas || std::string_view(pruebas) != "1" || !caida || punto != caida) return;
  std::printf("detenido para la prueba de caída en: %.*s\n", static_cast<int>(punto.size()), punto.data());
  std::fflush(stdout);
  // Never returns, so the caller's write stays exactly where it was.
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace tarvo
