/*
 * Converts coordination lines to and from JSON; reading wraps each failure with the line's own
 * prefix, so the message tells which part of the request was wrong.
 */
#include "printing/comandas/item_coordinacion.h"

#include "platform/puente/lector_json.h"

namespace tarvo {

void to_json(nlohmann::json& j, const ItemCoordinacion& c) {
  j = nlohmann::json::object();
  j["Item"] = c.Item;
  j["AreaEtiqueta"] = c.AreaEtiqueta;
}

void from_json(const nlohmann::json& j, ItemCoordinacion& c) {
  if (!j.is_object()) throw puente::DatoInvalido("la línea de coordinación debe ser un objeto JSON");
  ItemCoordinacion r;
  puente::LectorJson l(j);
  l.texto("AreaEtiqueta", r.AreaEtiqueta);
  if (l.error()) throw puente::DatoInvalido("línea de coordinación: " + l.error()->mensaje);
  if (auto it = j.find("Item"); it != j.end() && !it->is_null()) {
    auto item = pos::leerItemCarrito(*it);
    if (!item) throw puente::DatoInvalido("línea de coordinación: Item: " + item.error().mensaje);
    r.Item = std::move(*item);
  }
  // Assigned last, so a throw above leaves the caller's record unchanged.
  c = std::move(r);
}

}  // namespace tarvo
