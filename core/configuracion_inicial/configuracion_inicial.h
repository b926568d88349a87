#pragma once
// Linking a new till to one branch of its company. Step 1 signs the
// administrator in at the cloud and lists the company's branches (in two
// forms: the page uses the second only when the first is missing); step 2
// stores the branch and the session and brings the cloud workers to life.
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "core/nube/destino.h"
#include "platform/resultado.h"

namespace tarvo {

class App;

namespace configuracion_inicial {

struct SedeSetup {
  std::string id;
  std::string nombre_sede;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SedeSetup, id, nombre_sede)

// Result of ObtenerSedesSetup.
struct SetupResult {
  std::string jwt;
  std::string refresh_token;
  std::vector<SedeSetup> sedes;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SetupResult, jwt, refresh_token, sedes)

// Result of SetupPaso1: the branches as whole cloud rows.
struct SetupResponse {
  std::string token;
  std::string refresh_token;
  nlohmann::json sedes = nlohmann::json::array();
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(SetupResponse, token, refresh_token, sedes)

inline constexpr std::chrono::seconds kTiempoSedesSetup{10};
inline constexpr std::chrono::seconds kTiempoPaso1{12};

// E-mail and password go to the cloud exactly as typed.
Resultado<SetupResult> ObtenerSedesSetup(const nube::DestinoNube& destino, const std::string& email,
                                         const std::string& password,
                                         std::chrono::milliseconds timeout = kTiempoSedesSetup);
Resultado<SetupResponse> SetupPaso1(const nube::DestinoNube& destino, const std::string& email,
                                    const std::string& password, std::chrono::milliseconds timeout = kTiempoPaso1);

// With the cloud address and key of the settings.
Resultado<SetupResult> ObtenerSedesSetup(App& app, const std::string& email, const std::string& password);
Resultado<SetupResponse> SetupPaso1(App& app, const std::string& email, const std::string& password);

// Fails when the branch cannot be written or the session cannot be kept;
// an unreachable cloud is not a failure (the workers retry later).
Resultado<void> SetupPaso2(App& app, const std::string& token, const std::string& refreshToken,
                           const std::string& sedeId, double puntosAjuste);

}  // namespace configuracion_inicial
}  // namespace tarvo
