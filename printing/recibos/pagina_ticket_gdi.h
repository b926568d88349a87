#pragma once
// The receipt and the pre-bill as one drawn page, the first choice of a
// receipt printer driven through a driver.
#include <ctime>
#include <string>

#include "core/configuracion/config_local.h"
#include "platform/resultado.h"
#include "printing/configuracion/printer_config.h"
#include "printing/dibujo/renderer.h"
#include "printing/recibos/datos_ticket.h"

namespace tarvo {

class App;

// The page on an open renderer at the wall-clock time `ahora`. `d.tasa`
// is used as given. The format (name, header, footer, currency, tip
// suggestion) comes from `pc`; the company's name from `cfg`.
void dibujarTicketGDI(GDITicketRenderer& r, const DatosTicket& d, const ConfigLocal& cfg, const PrinterConfig& pc,
                      const std::tm& ahora);

// Now in the zone `zona_horaria` names when the time-zone database has
// that exact name, else the machine's local time.
std::tm ahoraTicketGDI(std::string_view zona);

// The whole document on `impresora`: the rate completed from the settings
// when 1 or less, the document "Recibo de Venta" or "Precuenta". Errors: the
// printer's open error unchanged, and "error al iniciar impresión en '%s'"
// for a document that did not start, end or reach the queue.
Resultado<void> ImprimirTicketGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                  const PrinterConfig& pc, DatosTicket d);

}  // namespace tarvo
