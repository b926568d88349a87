#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

// Every operation the page may call, from every subsystem.
void registrarOperaciones(puente::RegistroOperaciones& ops, App& app);

// The core's own operations.
void registrarOperacionesCore(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
