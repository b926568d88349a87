#pragma once
// Operations that exist only when TARVO_OPERACIONES_PRUEBA=1: the end-to-end
// tests use them to check the bridge itself (a value, an error, an event).
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

void registrarOperacionesPrueba(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
