#pragma once
// A manager's consent: the fallback PIN of the installation, then local
// users of a manager role, then the company's cloud profiles. The session
// token is never a PIN.
#include <string>

#include "core/sesion/entorno.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::sesion {

struct AprobacionPin {
  bool aprobado = false;
  std::string nombre;  // the approver; "" when refused
};

// Never fails: every problem is a refusal.
AprobacionPin ValidarGerentePin(const EntornoSesion& e, const std::string& pin);

// "GERENTE", "MASTER", "ADMIN", "SUPERADMIN", "SUPERVISOR", trimmed and upper-cased.
bool esRolGerencial(const std::string& rol);

AprobacionPin ValidarGerentePin(App& app, const std::string& pin);
Resultado<bool> VerificarPin(App& app, const std::string& pin);

// The approval text the page's PIN dialog sends: the PIN, optionally
// followed by ":::" and a reason, which plays no part in the check.
AprobacionPin ValidarAprobacionGerente(App& app, const std::string& aprobacion);

// Unlinks the terminal once the manager's approval the page collected (the
// PIN, optionally followed by ":::" and a reason) checks out here too.
Resultado<void> DesvincularTerminal(App& app, const std::string& aprobacion);

}  // namespace tarvo::sesion
