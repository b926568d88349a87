#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

// The waiter subsystem's operations towards the page.
void registrarOperacionesWaiter(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
