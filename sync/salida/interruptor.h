#pragma once
// The one circuit breaker of every cloud caller of an App: after three
// transient failures in a row it refuses calls for a while, longer at each
// further failure, until a success closes it. There is no half-open state:
// once the open time has passed calls go out again, and the count stays
// until a success, so the next failure opens it at once for longer.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "sync/salida/azar.h"
#include "sync/salida/espera.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::salida {

struct PoliticaInterruptor {
  // Consecutive transient failures that open the breaker.
  int64_t umbral = 3;
  // Open time at the threshold; each further failure doubles it...
  Duracion base = std::chrono::seconds(30);
  // ...at most this many times (30, 60, 120, 240, then the cap)...
  int64_t duplicacionesMaximas = 4;
  // ...and never above this.
  Duracion tope = std::chrono::seconds(300);
  // A random extra of up to this fraction of the open time (one quarter),
  // so that tills cut off together do not return together.
  int64_t divisorAzar = 4;
};

class InterruptorNube {
 public:
  using Reloj = std::function<std::chrono::steady_clock::time_point()>;

  explicit InterruptorNube(PoliticaInterruptor politica = {}, Reloj reloj = &std::chrono::steady_clock::now,
                           Azar azar = azarUniforme());

  // May a call go out now? When not, also the time left.
  std::pair<bool, Duracion> allowRequest();
  void recordSuccess();
  // Positive when this failure opened (or re-opened) the breaker: for how long.
  Duracion recordTransientFailure();

  int64_t fallos();

 private:
  PoliticaInterruptor politica_;
  Reloj reloj_;
  Azar azar_;
  std::mutex m_;
  int64_t fallos_ = 0;
  std::chrono::steady_clock::time_point abiertoHasta_{};  // epoch: unset
};

// The breaker of `app`, made on first use.
InterruptorNube& cloudCircuitBreaker(App& app);
// Puts another one in place (tests, with their clock and draws). Only while
// no cloud caller of `app` is running.
void reemplazarInterruptor(App& app, std::unique_ptr<InterruptorNube> nuevo);

}  // namespace tarvo::sync::salida
