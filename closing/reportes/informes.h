#pragma once
// The X reading (prints, stores nothing), the Z closing (stores the cut and
// starts the next period, then prints), the stored Z reports and their
// reprint. Z reports stay local: nothing is queued for the cloud.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/resultado.h"
#include "printing/cierre/detalle_cierre.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

// One stored Z report as the history lists it; members named as their keys.
struct ResumenInformeZ {
  int64_t id = 0;
  std::string fecha_cierre;
  int64_t numero_informe = 1;
  std::string primer_documento;
  std::string ultimo_documento;
  int64_t cantidad_ventas = 0;
  int64_t cantidad_devoluciones = 0;  // these three and por_metodo from the stored summary
  int64_t cantidad_descuentos = 0;
  int64_t cantidad_creditos = 0;
  double ventas_brutas = 0;
  double total_descuentos = 0;
  double total_reembolsos = 0;
  double total_credito = 0;
  double venta_neta = 0;
  double total_sistema = 0;
  double total_fisico = 0;
  double tasa_bcv = 1;
  std::string detalle_json;
  std::optional<std::map<std::string, double>> por_metodo;  // null without a readable summary
  std::string usuario_id;
};

void to_json(nlohmann::json& j, const ResumenInformeZ& r);

// The page's count: an object whose members are finite amounts.
Resultado<ConteoFisico> leerConteoFisico(const nlohmann::json& j);
// A stored Z's summary; none when the text does not hold one.
std::optional<DetalleCierre> leerDetalleGuardado(const std::string& texto);

Resultado<void> ImprimirReporteX(App& app, const ConteoFisico& conteo, const std::string& moneda);
// Closes the day for good, so only with a manager's approval (the PIN
// dialog's text); without one nothing is stored or printed. Stored with its
// pending print, then printed; a failed print is logged, not reported, and
// a stop before the print leaves it for the next start.
inline constexpr const char* kZSinAprobacion = "Se requiere la aprobación de un gerente para procesar el Cierre Z";
Resultado<void> ProcesarCierreZ(App& app, const ConteoFisico& conteo, const std::string& moneda,
                                const std::string& aprobacion);
// The 100 newest, newest first.
Resultado<std::vector<ResumenInformeZ>> leerHistorialCierresZ(App& app);
// The same for the page: null when there is none.
Resultado<nlohmann::json> ObtenerHistorialCierresZ(App& app);
Resultado<void> ReimprimirReporteZ(App& app, int64_t id, const std::string& moneda);

}  // namespace tarvo::closing
