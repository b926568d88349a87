#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

// The counter's operations towards the page.
void registrarOperacionesPos(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
