#pragma once
// What a shift should hold, per canonical payment method: the expected
// amount and the payments and credit sales behind it. A dated shift is the
// part of its business date's window that no closing has stamped yet;
// without a date, the period since the last Z report, stamps ignored.
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {
class App;
namespace bd {
class Enlace;
}
}  // namespace tarvo

namespace tarvo::closing {

struct BaseResumen;

// A method appears only with a record, never with a zero entry.
struct DatosTurno {
  std::map<std::string, double> totales;
  // Payment records (eleven keys) and, under "Crédito", credit records
  // (three keys), in the page's key order.
  std::map<std::string, std::vector<nlohmann::ordered_json>> listas;
};

// `porTurno`: both bounds inclusive and stamped rows left out; otherwise
// strictly after `desde`, `hasta` unused. Failing reads leave their part out.
DatosTurno consultarDatosTurnoSQLite(bd::Enlace& c, const BaseResumen& base, const std::string& desde,
                                     const std::string& hasta, bool porTurno);

nlohmann::ordered_json aJson(const std::map<std::string, std::vector<nlohmann::ordered_json>>& listas);

// Bound. An empty date gives the figures since the last Z report; a date
// that does not parse gives its error.
Resultado<std::map<std::string, double>> ObtenerCierreMulticuentaPorFecha(App& app, const std::string& fecha);
Resultado<nlohmann::ordered_json> ObtenerClientesTurnoPorFecha(App& app, const std::string& fecha);
Resultado<nlohmann::ordered_json> ObtenerClientesTurno(App& app);

}  // namespace tarvo::closing
