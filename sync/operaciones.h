#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

// The synchronisation's operations towards the page.
void registrarOperacionesSync(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
