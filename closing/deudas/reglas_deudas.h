#pragma once
// The rules every receivables reader and writer shares.
#include <algorithm>
#include <string>
#include <string_view>

namespace tarvo::closing::deudas {

// Debts sold before this date (text order of the stored stamp) are closed
// and never shown; an empty date counts as after it.
inline constexpr std::string_view kCorte = "2026-10-01";

inline bool antesDelCorte(std::string_view fechaVenta) {
  return !fechaVenta.empty() && fechaVenta < kCorte;
}

// Below this a balance counts as paid.
inline constexpr double kSaldoMinimo = 0.009;

// A terminal not linked to a real branch reads and writes no cloud debts.
inline bool sedeVinculada(std::string_view sede) {
  return !sede.empty() && sede != "sede-default" && sede != "sede-local";
}

// The document shown for a debt without one: the order id's first 8 bytes.
inline std::string documentoPorDefecto(std::string_view pedidoId) {
  return std::string(pedidoId.substr(0, std::min<std::size_t>(pedidoId.size(), 8)));
}

}  // namespace tarvo::closing::deudas
