#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

// Open accounts' and stations' operations towards the page.
void registrarOperacionesOrders(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
