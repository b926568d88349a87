#pragma once
// The random draws of the breaker and the back-off: a uniform whole number in
// [0, limite). Any task may draw at once. Tests pass a fixed draw.
#include <cstdint>
#include <functional>

namespace tarvo::sync::salida {

using Azar = std::function<int64_t(int64_t limite)>;

// A fresh generator, seeded from the system's entropy, behind its own lock.
Azar azarUniforme();

}  // namespace tarvo::sync::salida
