#pragma once
#include "platform/puente/operaciones.h"

namespace tarvo {

class App;

// Settings, instance id, cloud credentials and unlinking, towards the page.
void registrarOperacionesConfig(puente::RegistroOperaciones& ops, App& app);

}  // namespace tarvo
