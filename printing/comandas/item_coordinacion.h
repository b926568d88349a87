#pragma once
// A line that another station prepares, shown on a kitchen ticket so the
// cook knows the rest of the order and where it is made. The routing of
// orders/ builds them; the tickets only print them.
#include <nlohmann/json.hpp>

#include <string>

#include "pos/registros/item_carrito.h"

namespace tarvo {

struct ItemCoordinacion {
  pos::ItemCarrito Item;
  std::string AreaEtiqueta;  // the label of the station that prepares it

  bool operator==(const ItemCoordinacion&) const = default;
};

// Keys as the field names: {"Item": <the line's own form>, "AreaEtiqueta"}.
void to_json(nlohmann::json& j, const ItemCoordinacion& c);
// Missing or null members are empty; a member of the wrong type throws
// puente::DatoInvalido naming it.
void from_json(const nlohmann::json& j, ItemCoordinacion& c);

}  // namespace tarvo
