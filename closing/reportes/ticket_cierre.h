#pragma once
// The X reading and the Z closing as an ESC/POS ticket: a function of the
// settings, the summary, the count, the type, the currency word and the
// company's wall-clock time, so a whole ticket can be compared byte by byte.
#include <ctime>
#include <string>
#include <string_view>

#include "core/configuracion/config_local.h"
#include "printing/cierre/detalle_cierre.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo::closing {

// Label, blanks, value: the blanks are the width minus both lengths counted
// in UTF-8 bytes (before the code-page translation), at least one; nothing
// is cut.
std::string cierreLineaDerechaCols(int ancho, std::string_view etiqueta, std::string_view valor);

struct EntradaTicketCierre {
  const ConfigLocal& cfg;
  const PrinterConfig& pc;
  const DetalleCierre& detalle;
  const ConteoFisico& conteo;
  std::string_view tipo;    // exactly "Z" closes; anything else reads
  std::string_view moneda;  // "" takes the printer settings', then the settings'
  std::tm ahora;            // company time
  // A Z whose print had begun before a stop, printed again: it may be on
  // paper already.
  bool reimpresion = false;
};

std::string construirTicketCierre(const EntradaTicketCierre& e);

// The report's rate: the summary's above 1, else the settings' rate plus
// adjustment above 1, else 1.
double tasaInformeCierre(const DetalleCierre& d, const ConfigLocal& cfg);

}  // namespace tarvo::closing
