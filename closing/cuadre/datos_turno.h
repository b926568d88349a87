#pragma once
// What a shift should hold, per canonical payment method: the expected
// amount and the payments and credit sales behind it. A dated shift is the
// part of its business date's window that no closing has stamped yet;
// without a date, the period since the last Z report, stamps ignored.
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

#include "platform/puente/operaciones.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
namespace bd {
class Enlace;
}
}  // namespace tarvo

namespace tarvo::closing {

struct BaseResumen;

// One record behind a method's figure: a payment (eleven keys), or under
// "Crédito" a credit sale (three: cliente, ventaMonto, numeroDocumento).
struct RegistroTurno {
  std::string pagoId, cliente;
  double ventaMonto = 0;
  std::string numeroDocumento, referencia, cuentaReceptoraAlias, comprobanteUrl;
  bool verificado = false, esMontoManual = false, esAbono = false, esReembolso = false;
  bool esPago = true;
};
using ListasTurno = std::map<std::string, std::vector<RegistroTurno>>;

// A method appears only with a record, never with a zero entry.
struct DatosTurno {
  std::map<std::string, double> totales;
  ListasTurno listas;
};

// `porTurno`: both bounds inclusive and stamped rows left out; otherwise
// strictly after `desde`, `hasta` unused. Failing reads leave their part out.
DatosTurno consultarDatosTurnoSQLite(bd::Enlace& c, const BaseResumen& base, const std::string& desde,
                                     const std::string& hasta, bool porTurno);

// The records in the page's key order.
nlohmann::ordered_json aJson(const ListasTurno& listas);
// The text the bridge sends for aJson(listas), written straight from the
// records: the same bytes, keys sorted as its dump sorts them.
std::string textoJson(const ListasTurno& listas);

// Bound. An empty date gives the figures since the last Z report; a date
// that does not parse gives its error.
Resultado<std::map<std::string, double>> ObtenerCierreMulticuentaPorFecha(App& app, const std::string& fecha);
Resultado<nlohmann::ordered_json> ObtenerClientesTurnoPorFecha(App& app, const std::string& fecha);
Resultado<nlohmann::ordered_json> ObtenerClientesTurno(App& app);
// The same two for the page, as the answer's text: the count screen asks
// every few seconds, for thousands of records on a busy day.
Resultado<puente::TextoJson> ObtenerClientesTurnoPorFechaTexto(App& app, const std::string& fecha);
Resultado<puente::TextoJson> ObtenerClientesTurnoTexto(App& app);

}  // namespace tarvo::closing
