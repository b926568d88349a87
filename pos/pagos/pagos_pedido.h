#pragma once
// A past sale's payments, for the sale detail, the checkout of an account
// partly paid at the table, the payment correction and receipt reprints.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace tarvo {
class App;
}

namespace tarvo::pos {

struct PagoPedido {
  std::string id;
  std::string tipo;  // the method's name
  double monto = 0;
  std::optional<double> tasa_cambio;  // only the cloud table carries it
  std::string referencia;
  std::string cuenta_receptora_alias;  // also written as `banco`
  std::string comprobante_url;
  bool verificado = false;

  bool operator==(const PagoPedido&) const = default;
};

void to_json(nlohmann::json& j, const PagoPedido& p);

// The local rows first; without any, the cloud's sale detail RPC (its
// payments passed on as it gives them), then the cloud's payments table.
// Never fails: nothing found is an empty list. A blank id asks no one.
nlohmann::json ObtenerPagosPedido(App& app, const std::string& pedidoId);

}  // namespace tarvo::pos
