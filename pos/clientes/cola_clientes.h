#pragma once
// The customer rows queued for the cloud, written inside the caller's
// transaction so that a local change and its row stand or fall together.
#include <string>
#include <string_view>

#include "core/base_datos/pool.h"
#include "platform/resultado.h"

namespace tarvo::pos {

// The company id of the settings row, trimmed; empty when unset. Nothing is
// queued for a terminal without a company.
Resultado<std::string> empresaDeConfiguracion(bd::Enlace& tx);

// Upsert of the cloud customer on (company, local id).
Resultado<void> encolarClienteUpsert(bd::Enlace& tx, std::string_view empresaId, std::string_view id,
                                     std::string_view nombre, std::string_view rifCedula, std::string_view telefono);

// Patch of the cloud customer's default list; an empty list id clears it.
Resultado<void> encolarListaCliente(bd::Enlace& tx, std::string_view empresaId, std::string_view clienteId,
                                    std::string_view listaId);

}  // namespace tarvo::pos
