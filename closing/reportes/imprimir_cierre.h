#pragma once
// The X or Z report on the receipt printer: drawn copies unless the printer
// takes raw ESC/POS, and every copy again as ESC/POS when a drawn one fails.
#include <ctime>
#include <optional>
#include <string>

#include "platform/resultado.h"
#include "printing/cierre/detalle_cierre.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

// The printer: the printer settings' receipt printer, else the settings',
// else the kitchen printer. None: "no hay impresora de recibos configurada
// en los Ajustes". The result is the last failed copy's error. `hora`, when
// given, is the company time printed instead of now; `reimpresion` marks the
// ESC/POS ticket as printed again (the drawn page has no such mark).
Resultado<void> imprimirCierreConConfigRecibo(App& app, const ConteoFisico& conteo, const std::string& tipo,
                                              const std::string& moneda, const DetalleCierre& detalle,
                                              std::optional<std::tm> hora = std::nullopt, bool reimpresion = false);

// The ticket with the current settings and company time.
std::string construirTicketCierre(App& app, const ConteoFisico& conteo, const std::string& tipo,
                                  const std::string& moneda, const DetalleCierre& detalle);

}  // namespace tarvo::closing
