#pragma once
// The two number formats printed on every ticket. Neither depends on the
// process locale (the window's start sets it from the environment).
#include <string>

namespace tarvo {

// An amount as "%.2f" gives its digits, grouped with "." and with "," before
// the decimals, a leading "-" kept: 2500.5 → "2.500,50". Not a rounding of
// x × 100: 0.125 → "0,12". A value that is not finite gives "0,00".
std::string formatNum(double monto);

// A dollar amount's bolívars as every ticket prints them: the page's one
// rounding (aBolivares), then formatNum: (0.125, 37) → "4,63".
std::string formatBs(double usd, double tasa);

// A quantity: the nearest integer when within 0.0001 of it, else three
// decimals with trailing zeros (and a bare point) removed, "." as separator:
// 2 → "2", 0.0625 → "0.062". A value that is not finite gives "0".
std::string formatCant(double cantidad);

}  // namespace tarvo
