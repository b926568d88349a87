/*
 * Counts transient failures in a row and, from the threshold on, blocks calls until a point in
 * time. Callers ask allowRequest first and report the outcome afterwards; one mutex guards count
 * and deadline together, as the App's tasks share the breaker.
 */
#include "sync/salida/interruptor.h"

#include <algorithm>

#include "core/app/app.h"
#include "platform/registro.h"

namespace tarvo::sync::salida {

InterruptorNube::InterruptorNube(PoliticaInterruptor politica, Reloj reloj, Azar azar)
    : politica_(politica), reloj_(std::move(reloj)), azar_(std::move(azar)) {}

std::pair<bool, Duracion> InterruptorNube::allowRequest() {
  std::lock_guard lk(m_);
  // The epoch marks a closed breaker, whatever the clock reads.
  if (abiertoHasta_ == std::chrono::steady_clock::time_point{}) return {true, Duracion::zero()};
  const auto ahora = reloj_();
  if (ahora > abiertoHasta_) return {true, Duracion::zero()};
  return {false, abiertoHasta_ - ahora};
}

void InterruptorNube::recordSuccess() {
  std::lock_guard lk(m_);
  if (fallos_ > 0) logf("[CircuitBreaker] Conexión restablecida con Supabase. Circuito CERRADO.");
  fallos_ = 0;
  abiertoHasta_ = {};
}

Duracion InterruptorNube::recordTransientFailure() {
  std::lock_guard lk(m_);
  const int64_t n = ++fallos_;
  if (n < politica_.umbral) return Duracion::zero();
  // Default policy, fifth failure: 2 doublings, 30 s × 4 = 120 s. The limit also keeps the shift
  // in range as the count grows.
  const int64_t veces = std::min(n - politica_.umbral, politica_.duplicacionesMaximas);
  const Duracion d = std::min(politica_.base * (int64_t{1} << veces), politica_.tope);
  // Added after the cap, so 300 s can grow towards 375 s.
  const Duracion abierto = d + Duracion(azar_(d.count() / politica_.divisorAzar));
  abiertoHasta_ = reloj_() + abierto;
  logf("[CircuitBreaker] ABIERTO por {} tras {} fallos transitorios consecutivos.", textoDuracion(abierto), n);
  return abierto;
}

int64_t InterruptorNube::fallos() {
  std::lock_guard lk(m_);
  return fallos_;
}

namespace {

struct EstadoInterruptor {
  std::mutex m;
  std::shared_ptr<InterruptorNube> actual = std::make_shared<InterruptorNube>();
};

}  // namespace

InterruptorNube& cloudCircuitBreaker(App& app) {
  auto& e = app.estado<EstadoInterruptor>();
  std::lock_guard lk(e.m);
  return *e.actual;
}

void reemplazarInterruptor(App& app, std::unique_ptr<InterruptorNube> nuevo) {
  auto& e = app.estado<EstadoInterruptor>();
  std::lock_guard lk(e.m);
  // Drops the previous breaker; references handed out earlier then dangle.
  e.actual = std::move(nuevo);
}

}  // namespace tarvo::sync::salida
