/*
 * Turns amounts and quantities into ticket text. Both formatters take locale-free digits from one
 * fixed-point helper and then edit the string; the bolívar form converts first and leaves the rest
 * to the amount formatter.
 */
#include "printing/escpos/formatos.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "core/dinero/dinero.h"

namespace tarvo {

namespace {

// Fixed-point digits as printf gives them in the "C" locale. Large enough
// for the widest double.
std::string fijo(double x, int decimales) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimales);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string formatNum(double monto) {
  if (!std::isfinite(monto)) return "0,00";
  const std::string s = fijo(monto, 2);
  std::string_view v = s;
  std::string r;
  if (v.front() == '-') {
    r.push_back('-');
    v.remove_prefix(1);
  }
  const auto punto = v.find('.');
  const std::string_view entero = v.substr(0, punto);
  for (std::size_t i = 0; i < entero.size(); ++i) {
    // A dot goes in where the digits still to come are a multiple of three: for 2500 that is at i
    // = 1, giving 2.500.
    if (i > 0 && (entero.size() - i) % 3 == 0) r.push_back('.');
    r.push_back(entero[i]);
  }
  r.push_back(',');
  r.append(v.substr(punto + 1));
  return r;
}

std::string formatCant(double cantidad) {
  if (!std::isfinite(cantidad)) return "0";
  const double entero = std::round(cantidad);  // halves away from zero
  if (std::fabs(cantidad - entero) < 0.0001) return fijo(entero + 0.0, 0);  // + 0.0: no "-0"
  std::string s = fijo(cantidad, 3);
  // The point stops the erasing, so zeros before it survive: 10.0003 prints as 10.000, then 10.
  // and finally 10.
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

std::string formatBs(double usd, double tasa) { return formatNum(aBolivares(usd, tasa)); }

}  // namespace tarvo
