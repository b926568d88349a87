#pragma once
// The payment methods the checkout offers, for the terminal's branch.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

struct MetodoPagoDetallado {
  std::string nombre;  // what payments carry as tipo_pago
  std::string sede_id;  // "" for a company-wide method
  bool requiere_banco = false;
  std::string canal;  // "OTRO" when unset

  bool operator==(const MetodoPagoDetallado&) const = default;
};

void to_json(nlohmann::json& j, const MetodoPagoDetallado& m);

// A new terminal sells before its first sync with these.
inline const std::vector<std::string>& metodosIncorporados() {
  static const std::vector<std::string> v{"Efectivo USD", "Efectivo Bs", "Pago Móvil", "Punto de Venta Bs", "Zelle",
                                          "Cashea"};
  return v;
}

// The active methods' names in the table's order, or the built-in names
// when the branch has none.
Resultado<std::vector<std::string>> ObtenerMetodosPago(App& app);
// One of the names ObtenerMetodosPago offers or a built-in one; otherwise
// refused naming it.
Resultado<void> exigirMetodoConocido(App& app, const std::string& metodo);
// The active methods with their channel; empty when none (no fallback).
Resultado<std::vector<MetodoPagoDetallado>> ObtenerMetodosPagoDetallados(App& app);

}  // namespace tarvo::pos
