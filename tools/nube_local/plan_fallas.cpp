/*
 * Draws at most one fault for a request from a seeded engine and names the fault classes. A
 * request on no listed route draws no number, so it does not shift the faults of the others.
 */
#include "tools/nube_local/plan_fallas.h"

namespace tarvo::nube_local {

std::string_view nombreFalla(ClaseFalla c) {
  switch (c) {
    case ClaseFalla::error5xx: return "5xx";
    case ClaseFalla::demora: return "demora";
    case ClaseFalla::corte: return "corte";
    case ClaseFalla::tragar: return "tragar";
    case ClaseFalla::sesionVencida: return "sesion_vencida";
    case ClaseFalla::reusada: return "reusada";
    case ClaseFalla::ninguna: break;
  }
  return "";
}

// Seeds from `plan_`, since `plan` has been moved from; `plan_` is declared first and so is ready.
SorteoFallas::SorteoFallas(PlanFallas plan) : plan_(std::move(plan)), gen_(plan_.semilla) {}

ClaseFalla SorteoFallas::sortear(const std::string& metodo, const std::string& ruta) {
  for (const auto& r : plan_.rutas) {
    if ((!r.metodo.empty() && r.metodo != metodo) || r.ruta != ruta) continue;
    // 53 bits straight from the engine: distributions differ between
    // libraries, the engine's sequence does not.
    const double x = static_cast<double>(gen_() >> 11) * 0x1.0p-53;
    const std::pair<double, ClaseFalla> tramos[] = {
        {r.tasas.error5xx, ClaseFalla::error5xx}, {r.tasas.demora, ClaseFalla::demora},
        {r.tasas.corte, ClaseFalla::corte},       {r.tasas.tragar, ClaseFalla::tragar},
        {r.tasas.sesionVencida, ClaseFalla::sesionVencida}, {r.tasas.reusada, ClaseFalla::reusada}};
    // Rates stack into bands: with error5xx 0.1, demora 0.2 and the rest 0, a draw of 0.05 gives
    // error5xx, 0.25 demora and 0.6 none.
    double tope = 0;
    for (const auto& [tasa, clase] : tramos)
      if (x < (tope += tasa)) return clase;
    return ClaseFalla::ninguna;
  }
  return ClaseFalla::ninguna;
}

}  // namespace tarvo::nube_local
