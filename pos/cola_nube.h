#pragma once
// A change the cloud must learn, queued in the local outbox; the outbox
// worker sends it (oldest first) and owns the row from then on.
#include <nlohmann/json.hpp>

#include <string_view>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"

namespace tarvo::pos {

// Inserts the row with a new UUID; every other column takes its default
// (pending, no attempts yet). Run it on the writer's own transaction so the
// change and its row stand or fall together. The payload never carries the
// session token: the sender adds it.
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
