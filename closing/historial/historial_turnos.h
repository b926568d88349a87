#pragma once
// The shift closings stored at this terminal, its own and those imported
// from the cloud, as the cash-count screen lists them, and the refresh of
// that list from the cloud.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

// Pairs of equal members (total_sistema and total_esperado_usd...) serve
// screens that read either name.
struct HistorialCierreTurnoItem {
  std::string id, sede_id, sede_nombre, usuario_id, usuario_nombre, cajero, fecha_cierre, hora_cierre, turno,
      turno_id;
  double tasa_cambio = 0;
  double total_sistema = 0, total_esperado_usd = 0, total_fisico = 0, total_fisico_usd = 0, diferencia = 0,
         diferencia_usd = 0;
  double real_efectivo_bs = 0, efectivo_bs = 0, real_efectivo_usd = 0, efectivo_usd = 0, real_bancos_bs = 0,
         bancos_bs = 0, real_bancos_usd = 0, bancos_usd = 0;
  std::string observaciones, desglose_json;
  std::vector<nlohmann::json> transacciones;
  std::string created_at;
  bool sincronizado = false;  // its outbox row is gone (sent), or it never had one (imported)
};

nlohmann::ordered_json aJson(const HistorialCierreTurnoItem& h);

// The 100 newest by `created_at` as text.
Resultado<std::vector<HistorialCierreTurnoItem>> ObtenerHistorialCierresTurno(App& app);

// The cloud import for the settings' branch and session; 0 without either.
Resultado<int> SincronizarCierresTurnoNube(App& app);

}  // namespace tarvo::closing
