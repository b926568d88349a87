#pragma once
// Every sale receipt and pre-bill: the missing lines and payments filled
// in, the printer chosen, the drawn page first unless the printer is
// ESC/POS, then the ESC/POS ticket. Both run on the caller's task and
// return after the last copy.
#include <string>

#include "core/configuracion/config_local.h"
#include "platform/resultado.h"
#include "pos/servicios_pos.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo {

class App;

// The receipt printer and the settings its ticket is printed with: the
// given settings' printer; else the printer settings' (their currency,
// header and footer filling only empty ones, their tip, logo and name
// flags always taking over); else the stored settings'; else the kitchen
// printer. None: "debes configurar una impresora en los Ajustes".
struct ImpresoraTicket {
  std::string impresora;
  ConfigLocal cfg;
};
Resultado<ImpresoraTicket> elegirImpresoraTicket(App& app, ConfigLocal cfg);

// C copies (`copias_recibo`, at least 1) 250 ms apart. When a drawn copy
// fails, all C are printed again as ESC/POS; the result is the last failed
// ESC/POS copy's error, or none.
Resultado<void> ImprimirReciboRaw(App& app, pos::Recibo r, const ConfigLocal& cfg);

// Always one copy; the rate is used as given; the first extra text,
// trimmed, is who asked for it.
Resultado<void> ImprimirPrecuentaRaw(App& app, pos::Precuenta p, const ConfigLocal& cfg);

}  // namespace tarvo
