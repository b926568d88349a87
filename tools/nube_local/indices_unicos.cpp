/*
 * Decides whether a new row breaks a uniqueness rule that goes beyond its table's key.
 * violacionUnica takes the rules in order, asks the caller for candidate rows, and checks each
 * candidate again itself, so the caller may hand over too many.
 */
#include "tools/nube_local/indices_unicos.h"

namespace tarvo::nube_local {

namespace {

bool cubierta(const nlohmann::json& fila, const IndiceUnico& i) {
  for (const auto& c : i.columnas) {
    auto it = fila.find(c);
    if (it == fila.end() || it->is_null() || (it->is_string() && it->get_ref<const std::string&>().empty()))
      return false;
  }
  return true;
}

// A column missing on either side counts as a difference; an empty column list counts as
// agreement.
bool coinciden(const nlohmann::json& a, const nlohmann::json& b, const std::vector<std::string>& columnas) {
  for (const auto& c : columnas)
    if (a.find(c) == a.end() || b.find(c) == b.end() || a.at(c) != b.at(c)) return false;
  return true;
}

}  // namespace

std::vector<std::pair<std::string, IndiceUnico>> indicesUnicosIniciales() {
  return {{"pos_cuentas_abiertas", IndiceUnico{"idx_unica_mesa_abierta", {"sede_id", "numero_documento"}}},
          // One closing per shift and cashier of a branch's date.
          {"cierres_caja", IndiceUnico{"idx_cierres_caja_turno", {"sede_id", "fecha_cierre", "turno", "usuario_id"}}}};
}

std::string violacionUnica(const std::vector<IndiceUnico>& indices, const CandidatasUnicas& candidatas,
                           const nlohmann::json& nueva, const std::vector<std::string>& claves) {
  for (const auto& i : indices) {
    if (!cubierta(nueva, i)) continue;
    // Agreeing on `claves` means the candidate is the same record being rewritten, which is not a
    // clash. A candidate lacking a key column counts as another record.
    for (const auto* f : candidatas(i, nueva))
      if (cubierta(*f, i) && coinciden(*f, nueva, i.columnas) && !coinciden(*f, nueva, claves)) return i.nombre;
  }
  return {};
}

}  // namespace tarvo::nube_local
