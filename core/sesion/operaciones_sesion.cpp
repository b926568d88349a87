/*
 * Publishes the session calls to the page under fixed names, each handler passing its texts on to
 * a function that takes the App. The handlers hold `app` by reference, so it must outlive the
 * registry.
 */
#include "core/sesion/operaciones_sesion.h"

#include "core/sesion/gerente.h"
#include "core/sesion/sesion.h"

namespace tarvo::sesion {

void registrarOperacionesSesion(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("LoginCajero",
              [&app](std::string email, std::string password) { return LoginCajero(app, email, password); });
  ops.agregar("LoginConPin", [&app](std::string pin) { return LoginConPin(app, pin); });
  ops.agregar("ValidarLogin", [&app](std::string pin) { return ValidarLogin(app, pin); });
  ops.agregar("CerrarSesionCajero", [&app](std::string id) { return CerrarSesionCajero(app, id); });
  // Built by hand as an object; a refusal is an ordinary answer with aprobado false and an empty
  // nombre.
  ops.agregar("ValidarGerentePin", [&app](std::string pin) {
    auto a = ValidarGerentePin(app, pin);
    return puente::Json{{"aprobado", a.aprobado}, {"nombre", a.nombre}};
  });
  ops.agregar("VerificarPin", [&app](std::string pin) { return VerificarPin(app, pin); });
}

}  // namespace tarvo::sesion
