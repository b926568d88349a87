#pragma once
// Cash closing's rows of the outbox: each written on the writer's own
// transaction, so the change and its row stand or fall together.
#include <string_view>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"

namespace tarvo::cierre {

// A row whose id the caller chose (the cloud recognises a repeat by it);
// pending, no attempts yet. The payload carries no credential.
Resultado<void> encolarConId(bd::Enlace& tx, std::string_view id, std::string_view entidad,
                             std::string_view operacion, std::string_view payload);

}  // namespace tarvo::cierre
