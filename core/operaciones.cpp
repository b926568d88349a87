// The core's operations towards the page.
#include "core/operaciones.h"

#include <cstdlib>
#include <string>

#include "core/actualizacion/operaciones_actualizacion.h"
#include "core/configuracion/operaciones_config.h"
#include "core/configuracion_inicial/operaciones_configuracion_inicial.h"
#include "core/diagnostico/operaciones_prueba.h"
#include "core/nube/operaciones_nube.h"
#include "core/reposo/modo_reposo.h"
#include "core/sesion/operaciones_sesion.h"
#include "core/respaldos/operaciones_respaldos.h"

namespace tarvo {

void registrarOperacionesCore(puente::RegistroOperaciones& ops, App& app) {
  (void)app;
  ops.agregar("SetModoReposo", [](bool on) { SetModoReposo(on); });
  nube::registrarOperacionesNube(ops, app);
  sesion::registrarOperacionesSesion(ops, app);
  registrarOperacionesActualizacion(ops, app);
  registrarOperacionesRespaldos(ops, app);
  registrarOperacionesConfig(ops, app);
  configuracion_inicial::registrarOperacionesConfiguracionInicial(ops, app);
}

void registrarOperaciones(puente::RegistroOperaciones& ops, App& app) {
  registrarOperacionesCore(ops, app);
  if (const char* p = std::getenv("TARVO_OPERACIONES_PRUEBA"); p && std::string(p) == "1")
    registrarOperacionesPrueba(ops, app);
}

}  // namespace tarvo
