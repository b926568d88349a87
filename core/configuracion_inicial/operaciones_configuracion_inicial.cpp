/*
 * Offers the page the sign-in and branch-linking steps of a new till. The handlers pass on the
 * e-mail, password, tokens and branch unchanged; the page itself carries the tokens from the first
 * step to SetupPaso2.
 */
#include "core/configuracion_inicial/operaciones_configuracion_inicial.h"

#include "core/configuracion_inicial/configuracion_inicial.h"

namespace tarvo::configuracion_inicial {

void registrarOperacionesConfiguracionInicial(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("ObtenerSedesSetup", [&app](std::string email, std::string password) {
    return ObtenerSedesSetup(app, email, password);
  });
  ops.agregar("SetupPaso1",
              [&app](std::string email, std::string password) { return SetupPaso1(app, email, password); });
  ops.agregar("SetupPaso2", [&app](std::string token, std::string refresco, std::string sede, double puntos) {
    return SetupPaso2(app, token, refresco, sede, puntos);
  });
}

}  // namespace tarvo::configuracion_inicial
