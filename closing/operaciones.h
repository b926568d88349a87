#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

// Cash closing's operations towards the page.
void registrarOperacionesClosing(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
