#pragma once
// The rate an operation uses when it needs one and has none of its own:
// the official rate plus the local points, or 1 when that is not above 1.
// Operations that receive a rate from the page settle it by their own rule.

namespace tarvo::pos {

inline double tasaEfectiva(double tasaBcvNube, double puntosAjuste) {
  const double suma = tasaBcvNube + puntosAjuste;
  return suma > 1 ? suma : 1;
}

}  // namespace tarvo::pos
