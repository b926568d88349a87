#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo::sesion {

// Sign-in, sign-out and the manager check towards the page.
void registrarOperacionesSesion(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo::sesion
