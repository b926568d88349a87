#pragma once
// The price lists the sale counter prices its lines with.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

struct ListaPrecioPOS {
  std::string id;
  std::string nombre;
  std::string tipo_calculo;  // "MANUAL" when unset
  double porcentaje_modificador = 0;
  std::string moneda;  // "USD" when unset
  bool estado_activo = false;
  // Only a minimum of 2 or more is a volume condition; below that, null.
  std::optional<double> cantidad_minima;

  bool operator==(const ListaPrecioPOS&) const = default;
};

void to_json(nlohmann::json& j, const ListaPrecioPOS& l);

// The active lists, by name; an empty list (not an error) when there is none.
Resultado<std::vector<ListaPrecioPOS>> ObtenerListasPrecios(App& app);

// The volume condition everywhere in the system: a minimum below 2 is none.
inline bool esCantidadMinima(double c) { return c >= 2; }

}  // namespace tarvo::pos
