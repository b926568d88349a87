#pragma once
#include <cmath>

namespace tarvo {

// Cents, halves away from zero (0.125 -> 0.13, -0.125 -> -0.13), as the
// back end rounds wherever an amount decides something.
inline double round2(double x) { return std::round(x * 100.0) / 100.0; }

// A dollar amount in bolívares as the page shows it: dollars and rate as
// exact decimals (six places each), their product rounded half away from
// zero to cents (0.125 × 37 → 4.63). The page's twin is tested against the
// same table; a figure the customer's transfer must match cannot differ.
inline double aBolivares(double usd, double tasa) {
  if (!std::isfinite(usd) || !std::isfinite(tasa)) return 0;
  const auto millonesimas = [](double x) { return static_cast<__int128>(std::llround(std::fabs(x) * 1e6)); };
  const __int128 producto = millonesimas(usd) * millonesimas(tasa);  // in 10^-12
  const __int128 centimos = (producto + 5'000'000'000) / 10'000'000'000;
  const bool negativo = (usd < 0) != (tasa < 0) && centimos != 0;
  return (negativo ? -1.0 : 1.0) * static_cast<double>(centimos) / 100.0;
}

}  // namespace tarvo
