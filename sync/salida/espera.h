#pragma once
// How long a failed row waits before its next try, and durations written the
// way the log lines print them.
#include <chrono>
#include <cstdint>
#include <string>

#include "sync/salida/azar.h"

namespace tarvo::sync::salida {

using Duracion = std::chrono::nanoseconds;

// Attempt k clamped to 1..7; base 2^k × 10 s capped at 900 s; the delay lies
// in [0.75 base, 1.25 base).
Duracion backoffDuration(int64_t k, const Azar& azar);

// Rounded to whole seconds: "0s", "30s", "1m30s", "5m0s", "6h0m0s".
std::string textoDuracion(Duracion d);

}  // namespace tarvo::sync::salida
