#pragma once
#include "core/base_datos/pool.h"
#include "platform/resultado.h"

namespace tarvo::bd {

// Creates the sixteen base tables that are missing, in their fixed order.
// The first failure stops the creation: "error creando tabla: ...\nQuery: ...".
Resultado<void> createTables(Enlace& con);

}  // namespace tarvo::bd
