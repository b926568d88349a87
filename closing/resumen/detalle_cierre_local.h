#pragma once
// The sales summary since the last Z report, computed on demand from the
// local sales and receivables, never cached.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/resultado.h"
#include "printing/cierre/detalle_cierre.h"

namespace tarvo {
class App;
namespace bd {
class Enlace;
}
}  // namespace tarvo

namespace tarvo::closing {

// What the computation reads of the settings and the methods, read before a
// write transaction begins (a read inside it would lease a second connection).
struct BaseResumen {
  double tasa_bcv = 1;  // rate plus adjustment, 1 when not above 0
  std::string sede_id;
  std::vector<std::string> metodos;  // configured, in list order
};

// The summary, and the payments' read error with the part computed so far.
struct ResumenCierre {
  DetalleCierre detalle;
  std::optional<Error> error;
};

BaseResumen leerBaseResumen(App& app);
ResumenCierre calcularDetalleCierre(bd::Enlace& c, const BaseResumen& base);
// The table guard and the computation over the given connection: a leased
// one, or a write transaction's own.
ResumenCierre calcularDetalleCierreLocal(App& app, bd::Enlace& c, const BaseResumen& base);

// Bound: the summary; its per-method part (twice, under both names the page
// calls). An error gives no map.
Resultado<DetalleCierre> ObtenerDetalleCierre(App& app);
Resultado<std::map<std::string, double>> ObtenerCierreMulticuenta(App& app);
Resultado<std::map<std::string, double>> ObtenerResumenVentasCierre(App& app);

}  // namespace tarvo::closing
