/*
 * Declares the registration of the till's linking steps as operations for the page.
 */
#pragma once
#include "platform/puente/operaciones.h"

namespace tarvo {
class App;
namespace configuracion_inicial {

void registrarOperacionesConfiguracionInicial(puente::RegistroOperaciones& ops, App& app);

}  // namespace configuracion_inicial
}  // namespace tarvo
