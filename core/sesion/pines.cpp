#include "core/sesion/pines.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "core/nube/destino.h"
#include "platform/bcrypt/bcrypt.h"

namespace tarvo::sesion {

std::optional<std::size_t> primeraCoincidencia(const std::string& pin, const std::vector<std::string>& guardados) {
  const std::size_t n = guardados.size();
  std::size_t limite = n;  // a clear match here bounds the bcrypt work
  std::vector<std::size_t> conHash;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string v = nube::recortar(guardados[i]);
    if (bcrypt::pareceHash(v)) {
      conHash.push_back(i);
    } else if (limite == n && !v.empty() && bcrypt::igualesConstante(v, pin)) {
      limite = i;
    }
  }
  std::erase_if(conHash, [&](std::size_t i) { return i > limite; });
  if (conHash.empty()) return limite < n ? std::optional(limite) : std::nullopt;

  // Each bcrypt check costs ~55 ms: spread them over the cores, in order,
  // and skip any row after the best match found so far.
  std::atomic<std::size_t> siguiente{0};
  std::atomic<std::size_t> mejor{limite};
  auto trabajar = [&] {
    for (;;) {
      const std::size_t k = siguiente.fetch_add(1);
      if (k >= conHash.size()) return;
      const std::size_t fila = conHash[k];
      if (fila > mejor.load()) return;  // later rows can no longer win
      if (bcrypt::verificar(pin, nube::recortar(guardados[fila]))) {
        std::size_t actual = mejor.load();
        while (fila < actual && !mejor.compare_exchange_weak(actual, fila)) {
        }
      }
    }
  };
  const std::size_t hilos =
      std::min<std::size_t>(conHash.size(), std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::jthread> grupo;
  for (std::size_t h = 1; h < hilos; ++h) grupo.emplace_back(trabajar);
  trabajar();
  grupo.clear();
  const std::size_t r = mejor.load();
  return r < n ? std::optional(r) : std::nullopt;
}

}  // namespace tarvo::sesion
