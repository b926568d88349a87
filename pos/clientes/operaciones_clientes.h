#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo::pos {

// The customer operations towards the page.
void registrarOperacionesClientes(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo::pos
