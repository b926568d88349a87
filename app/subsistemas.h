#pragma once
// The program's subsystems, in the order they build on each other.
#include <span>

#include "core/app/app.h"
#include "core/app/subsistema.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

std::span<const Subsistema> subsistemas();

// Every operation the page may call, from every subsystem.
void registrarOperaciones(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
