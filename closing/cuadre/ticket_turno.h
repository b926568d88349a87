#pragma once
// The receipt of one stored shift closing, from its local row alone, so it
// prints own and imported closings alike, offline too. The bytes are a
// function of the row, the settings, the printer settings and the cashier's
// name, so a whole ticket can be compared byte by byte.
#include <string>
#include <string_view>

#include "core/configuracion/config_local.h"
#include "platform/resultado.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

// The row's columns, nulls already as "", "{}" and 0.
struct FilaCierreTurno {
  std::string payload_json = "{}";
  std::string fecha_cierre;
  std::string created_at;
  std::string usuario_id;
  double total_sistema = 0, total_fisico = 0, diferencia = 0;
};

// A closing's stamp (UTC in SQLite's form) as company time,
// "YYYY-MM-DD hh:mm:ss"; text that does not parse comes back trimmed.
std::string horaEmpresaCierreTurno(std::string_view creado, std::string_view zona);

// `cajero` is the user's name, "" when unknown.
std::string construirTicketCierreTurno(const FilaCierreTurno& fila, const ConfigLocal& cfg, const PrinterConfig& pc,
                                       std::string_view cajero);

// One copy on the receipt printer, never the kitchen's.
Resultado<void> ImprimirTicketCierreTurno(App& app, const std::string& id);

}  // namespace tarvo::closing
