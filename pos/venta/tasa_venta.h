#pragma once

namespace tarvo::pos {

// The rate a finished sale is stored and sent with. A given rate above 1
// stands; otherwise the settings' rate plus points when that is above 1;
// otherwise a rate of at most 0 becomes 1 and one in (0, 1] is kept.
inline double tasaDeVenta(double dada, double sumaAjustes) {
  if (dada > 1) return dada;
  if (sumaAjustes > 1) return sumaAjustes;
  return dada <= 0 ? 1 : dada;
}

}  // namespace tarvo::pos
