/*
 * Inserts one Sync_Outbox row on the caller's open transaction, leaving the commit to the caller;
 * the columns it does not name take the table's defaults.
 */
#include "closing/cola/cola_salida.h"

namespace tarvo::cierre {

namespace {

constexpr std::string_view kEncolarConId =
    "INSERT INTO Sync_Outbox (id, entidad, operacion, payload_json) VALUES (?, ?, ?, ?)";

}  // namespace

Resultado<void> encolarConId(bd::Enlace& tx, std::string_view id, std::string_view entidad,
                             std::string_view operacion, std::string_view payload) {
  auto r = tx.ejecutar(kEncolarConId, {id, entidad, operacion, payload});
  if (!r) return fallo(r.error().envolver("error encolando cambio para la nube"));
  return {};
}

}  // namespace tarvo::cierre
