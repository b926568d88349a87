#pragma once
// The two sources of the tips report: this till's database, and the whole
// branch from the cloud.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "closing/propinas/reporte.h"
#include "core/configuracion/config_local.h"
#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

// The tipped sales of this till, newest first. Dates are company-zone
// calendar dates (YYYY-MM-DD, already checked); either one empty: no limit.
Resultado<std::vector<PropinaFacturaItem>> obtenerPropinasLocalSQLite(App& app, const std::string& desde,
                                                                      const std::string& hasta,
                                                                      const std::string& usuarioId,
                                                                      const std::string& usuarioNombre, double tasa);

// The two statements of the local read: the counting orders' payments, and
// the orders newest first. With dates they take (desde, hasta).
std::string sqlPropinasPagos(bool conFechas);
std::string sqlPropinasPedidos(bool conFechas);

struct PropinasSede {
  std::vector<PropinaFacturaItem> facturas;
  std::string origen;  // "sede_rpc" or "sede_rest"
};

// Every till's tipped sales of the branch, through the cloud function and,
// when that fails, through the paged REST read. Nothing is written.
Resultado<PropinasSede> obtenerPropinasSedePaginado(App& app, const std::string& desde, const std::string& hasta,
                                                    const std::string& usuarioId, const std::string& usuarioNombre,
                                                    double tasa, const ConfigLocal& cfg);

// Bounds of the cloud reads: both empty when either date is.
struct LimitesFecha {
  std::string inicio, fin;
  bool conFechas() const { return !inicio.empty() && !fin.empty(); }
};
// Each bound carries its zone's offset at its own date and time.
LimitesFecha limitesFechaPropinas(const std::string& desde, const std::string& hasta, const std::string& zona);

// A session token of the cloud has three non-empty parts at ".".
bool esTokenSesion(const std::string& token);

// `token` may be replaced by a renewed one, which later pages keep. A token
// that is no session token is never the bearer (the API key is) and a 401
// is then not renewed.
Resultado<std::vector<nlohmann::json>> fetchPropinasViaRPC(App& app, http::Cliente& cliente, std::string& token,
                                                           bool esSesion, const LimitesFecha& limites,
                                                           const ConfigLocal& cfg);
Resultado<std::vector<nlohmann::json>> fetchPropinasViaRESTPaginado(App& app, http::Cliente& cliente,
                                                                    std::string& token, bool esSesion,
                                                                    const LimitesFecha& limites,
                                                                    const ConfigLocal& cfg);

}  // namespace tarvo::closing
