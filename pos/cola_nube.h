#pragma once
// A change the cloud must learn, queued in the local outbox; the outbox
// worker sends it (oldest first) and owns the row from then on.
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"

namespace tarvo::pos {

// The one insert of an outbox row, under an id the caller chose (the cloud
// recognises a repeat by it); every other column takes its default
// (pending, no attempts yet). Run it on the writer's own transaction so the
// change and its row stand or fall together. The payload never carries the
// session token: the sender adds it.
Resultado<void> encolarConId(bd::Enlace& c, std::string_view id, std::string_view entidad,
                             std::string_view operacion, std::string payload);

// The same with a new UUID and the document written by puente::escribirJson.
Resultado<void> encolarEnNube(bd::Enlace& c, std::string_view entidad, std::string_view operacion,
                              const nlohmann::ordered_json& payload);
// For documents whose keys go in alphabetical order.
Resultado<void> encolarEnNube(bd::Enlace& c, std::string_view entidad, std::string_view operacion,
                              const nlohmann::json& payload);

// Whether the sale's own row (`ventas_facturas`) still waits in the outbox:
// a change to that sale sent before it would be replaced by the sale's
// retry, or find no invoice.
Resultado<bool> ventaEnCola(bd::Enlace& c, std::string_view pedidoId);

}  // namespace tarvo::pos
