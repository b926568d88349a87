#pragma once
#include <cmath>

namespace tarvo::pos {

// Cents, halves away from zero (0.125 -> 0.13, -0.125 -> -0.13), as the
// back end rounds wherever an amount decides something.
inline double round2(double x) { return std::round(x * 100.0) / 100.0; }

}  // namespace tarvo::pos
