#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

// Backups, restore and the database's location.
void registrarOperacionesRespaldos(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
