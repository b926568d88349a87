/*
 * Lets the page ask for a session renewal by name. The operation holds `app` by reference, so
 * `app` must outlive the registry's use of it.
 */
#include "core/nube/operaciones_nube.h"

#include "core/nube/sesion.h"

namespace tarvo::nube {

void registrarOperacionesNube(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("RenovarSesionSupabase", [&app] { return RenovarSesionSupabase(app); });
}

}  // namespace tarvo::nube
