#pragma once
// Who is at the till: sign-in by e-mail and password (the local table
// first, else the cloud) or by PIN (the local table first, else the
// company's cloud profiles), and signing out.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "core/sesion/entorno.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::sesion {

struct UsuarioLocal {
  std::string id;
  std::string nombre;
  std::string rol;
  bool operator==(const UsuarioLocal&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(UsuarioLocal, id, nombre, rol)

Resultado<UsuarioLocal> LoginCajero(const EntornoSesion& e, const std::string& email, const std::string& password);
Resultado<UsuarioLocal> LoginConPin(const EntornoSesion& e, const std::string& pin);
// Never fails.
Resultado<void> CerrarSesionCajero(const EntornoSesion& e, const std::string& usuarioId);

// The company's active profile with this PIN, cached as a local user.
std::optional<UsuarioLocal> verificarPinOnline(const EntornoSesion& e, const std::string& pin);

// The same, on the application's settings, credentials and database.
EntornoSesion entornoDe(App& app);
Resultado<UsuarioLocal> LoginCajero(App& app, const std::string& email, const std::string& password);
Resultado<UsuarioLocal> LoginConPin(App& app, const std::string& pin);
Resultado<void> CerrarSesionCajero(App& app, const std::string& usuarioId);

}  // namespace tarvo::sesion
