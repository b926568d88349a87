#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

// The core's operations towards the page; with TARVO_OPERACIONES_PRUEBA=1
// also the ones the end-to-end tests use to check the bridge itself.
void registrarOperacionesCore(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
