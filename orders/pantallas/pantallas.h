#pragma once
// The kitchen display screens the cloud knows for this branch.
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

namespace tarvo {
class App;
}

namespace tarvo::orders {

struct PantallaDigitalDTO {
  std::string ID;
  std::string Nombre;
  std::string TipoEstacion;  // "COCINA" or "BARRA", as registered
  bool Activa = false;
  std::string UltimaConexion;  // as the cloud reports it
};

void to_json(nlohmann::json& j, const PantallaDigitalDTO& p);

// Any problem reaching or reading the cloud is an empty list: the settings
// screen then simply shows no screens.
std::vector<PantallaDigitalDTO> GetPantallasDigitales(App& app);
inline constexpr std::chrono::seconds kLimiteListaPantallas{5};

}  // namespace tarvo::orders
