#pragma once
#include "core/app/app.h"
#include "platform/puente/operaciones.h"

namespace tarvo {

// Self-update's operations towards the page.
void registrarOperacionesActualizacion(puente::RegistroOperaciones& ops, App& app);

// Opens the makers' news page in the default browser.
Resultado<void> AbrirNovedades(App& app);

}  // namespace tarvo
