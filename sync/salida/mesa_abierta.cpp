/*
 * Recognises the cloud's refusal of a second open table from the error text and tells the cashier
 * about it.
 */
#include "sync/salida/mesa_abierta.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/app/app.h"

namespace tarvo::sync::salida {

bool mesaYaAbierta(const std::string& e) {
  return e.find("idx_unica_mesa_abierta") != std::string::npos ||
         (e.find("violates unique constraint") != std::string::npos &&
          e.find("pos_cuentas_abiertas") != std::string::npos);
}

// Only emits the notice: removing the row is up to the caller, as the flush does with
// borrarEnviada.
void avisarMesaYaAbierta(App& app, const OutboxItem& fila) {
  // An unreadable payload does not throw; it leaves mesa empty and the notice says "sin nombre".
  const auto j = nlohmann::json::parse(fila.Payload, nullptr, false);
  std::string mesa;
  if (j.is_object())
    for (const char* k : {"numero_documento", "nombre_cuenta"})
      if (auto it = j.find(k); it != j.end() && it->is_string() && !it->get<std::string>().empty()) {
        // numero_documento wins when both are filled.
        mesa = it->get<std::string>();
        break;
      }
  if (mesa.empty()) mesa = "sin nombre";
  // The page shows this event's text as an error notice.
  app.emitir("error_impresion",
             fmt::format("La mesa «{}» ya está abierta en otra caja: esta cuenta sigue guardada en esta caja, pero la "
                         "nube no la recibió. Cobre o cierre la cuenta de la otra caja, o use otro nombre de mesa.",
                         mesa));
}

}  // namespace tarvo::sync::salida
