/*
 * Makes a draw function whose generator sits in shared state, so copies of the function continue
 * one sequence under one lock.
 */
#include "sync/salida/azar.h"

#include <memory>
#include <mutex>
#include <random>

namespace tarvo::sync::salida {

Azar azarUniforme() {
  struct Fuente {
    std::mutex m;
    std::mt19937_64 g{std::random_device{}()};
  };
  auto f = std::make_shared<Fuente>();
  return [f](int64_t limite) -> int64_t {
    // The distribution below needs an upper bound of at least 0, so an empty range answers 0
    // without drawing.
    if (limite <= 0) return 0;
    std::uniform_int_distribution<int64_t> d(0, limite - 1);
    std::lock_guard lk(f->m);
    return d(f->g);
  };
}

}  // namespace tarvo::sync::salida
