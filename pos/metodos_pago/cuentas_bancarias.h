#pragma once
// The receiving bank accounts that payments by transfer or mobile payment
// name, for the terminal's branch.
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

struct CuentaBancaria {
  std::string id;
  std::string alias;  // what payments record as cuenta_receptora_alias
  std::string canal;
  std::string banco;
  std::string cedula_rif;
  std::string telefono;
  std::string correo_o_identificador;
  std::string titular;
  std::string sede_id;
  bool activo = false;

  bool operator==(const CuentaBancaria&) const = default;
};

void to_json(nlohmann::json& j, const CuentaBancaria& c);

inline constexpr std::chrono::milliseconds kLimiteCuentasNube{3000};

// The active accounts of the branch. A terminal that has none and has never
// completed an inward sync asks the cloud once (when the breaker allows it
// and the company is known), keeps what it gets and returns every account of
// the company. Never fails: whatever goes wrong leaves the local result.
std::vector<CuentaBancaria> ObtenerCuentasBancarias(App& app);
// The same with the cloud read bounded by `limiteNube`.
std::vector<CuentaBancaria> cuentasBancarias(App& app, std::chrono::milliseconds limiteNube);

}  // namespace tarvo::pos
