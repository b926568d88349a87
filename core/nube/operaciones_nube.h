#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo::nube {

// The cloud session's operations towards the page.
void registrarOperacionesNube(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo::nube
