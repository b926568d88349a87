/*
 * Writes the outbox rows and tells whether a sale is still waiting there. Both encolarEnNube
 * overloads serialise their document, pick a UUID and end in encolarConId, so there is a single
 * insert. Everything runs on the connection handle the caller passes in.
 */
#include "pos/cola_nube.h"

#include <string>

#include "platform/aleatorio.h"
#include "platform/puente/escritura_json.h"

namespace tarvo::pos {

namespace {

constexpr std::string_view kEncolar =
    "INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, ?, ?, ?)";

// The substring test spares decoding every other payload.
constexpr std::string_view kVentaEnCola =
    "SELECT 1 FROM Sync_Outbox WHERE entidad = 'ventas_facturas' AND estado IN ('pendiente', 'fallido') "
    "AND instr(payload_json, ?) > 0 AND json_valid(payload_json) "
    "AND json_extract(payload_json, '$.factura.id_pos') = ? LIMIT 1";

}  // namespace

Resultado<bool> ventaEnCola(bd::Enlace& c, std::string_view pedidoId) {
  const std::string id(pedidoId);
  // The first value is the id as a JSON string, quotes included, so "A1" does not hit a payload
  // holding "A12". The second is the bare id, compared with the extracted field, since the text
  // could also appear elsewhere in the payload. The row's content is not needed, only whether
  // there is one.
  return c.consultarFila(kVentaEnCola, {nlohmann::json(id).dump(), id}, [](const bd::Fila&) {});
}

Resultado<void> encolarConId(bd::Enlace& c, std::string_view id, std::string_view entidad,
                             std::string_view operacion, std::string payload) {
  auto r = c.ejecutar(kEncolar, {id, entidad, operacion, std::move(payload)});
  if (!r) return fallo(r.error().envolver("error encolando cambio para la nube"));
  return {};
}

Resultado<void> encolarEnNube(bd::Enlace& c, std::string_view entidad, std::string_view operacion,
                              const nlohmann::ordered_json& payload) {
  return encolarConId(c, nuevoUUID(), entidad, operacion, puente::escribirJson(payload));
}

Resultado<void> encolarEnNube(bd::Enlace& c, std::string_view entidad, std::string_view operacion,
                              const nlohmann::json& payload) {
  return encolarConId(c, nuevoUUID(), entidad, operacion, puente::escribirJson(payload));
}

}  // namespace tarvo::pos
