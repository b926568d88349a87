#pragma once
// The names the benchmark store's tills write for its payment methods, and
// the one its reports book each under: what the back-office references read
// their figures by.
#include <map>
#include <string>

namespace tarvo::bench {

inline std::string nombreInforme(const std::string& tipo) {
  static const std::map<std::string, std::string> m{
      {"Efectivo", "Efectivo USD"},   {"Efectivo USD", "Efectivo USD"},      {"Pago Movil", "Pago Móvil"},
      {"Pago Móvil", "Pago Móvil"},   {"Zelle", "Zelle"},                    {"Punto de Venta Bs", "Punto de Venta"},
      {"Punto de Venta", "Punto de Venta"}, {"Crédito", "Crédito"}};
  const auto it = m.find(tipo);
  return it == m.end() ? tipo : it->second;
}

}  // namespace tarvo::bench
