#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

// The printing operations the page may call.
void registrarOperacionesPrinting(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
