#include "pos/cola_nube.h"

#include "platform/aleatorio.h"
#include "pos/registros/escritura_json.h"

namespace tarvo::pos {

namespace {

constexpr std::string_view kEncolar =
    "INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, ?, ?, ?)";

Resultado<void> encolarTexto(bd::Enlace& c, std::string_view entidad, std::string_view operacion,
                             std::string payload) {
  auto r = c.ejecutar(kEncolar, {nuevoUUID(), entidad, operacion, std::move(payload)});
  if (!r) return fallo(r.error().envolver("error encolando cambio para la nube"));
  return {};
}

}  // namespace

Resultado<void> encolarEnNube(bd::Enlace& c, std::string_view entidad, std::string_view operacion,
                              const nlohmann::ordered_json& payload) {
  return encolarTexto(c, entidad, operacion, escribirJson(payload));
}

Resultado<void> encolarEnNube(bd::Enlace& c, std::string_view entidad, std::string_view operacion,
                              const nlohmann::json& payload) {
  return encolarTexto(c, entidad, operacion, escribirJson(payload));
}

}  // namespace tarvo::pos
