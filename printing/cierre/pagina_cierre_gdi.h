#pragma once
// The drawn X reading and Z closing: the report page of a receipt printer
// driven through a driver.
#include <string>

#include "core/configuracion/config_local.h"
#include "platform/resultado.h"
#include "printing/cierre/detalle_cierre.h"
#include "printing/configuracion/printer_config.h"
#include "printing/dibujo/renderer.h"

namespace tarvo {

class App;

// How the report shows money, from its currency word.
struct MonedaCierre {
  bool dolares = false;
  bool bolivares = false;
  double tasa = 1;
};

// The word: the argument, else the printer settings', else the settings',
// each trimmed and lower-cased. "" and "usd" show dollars, "bs" bolívares,
// "ambos" both; an unknown word lays out as both, without the rate row.
MonedaCierre monedaCierre(const std::string& moneda, const ConfigLocal& cfg, const PrinterConfig& pc,
                          double tasa);

// A money row: dollars, bolívares, or the dollar row with "= … Bs" under it
// in `pequena` (when `forzar` or |monto| > 0.004).
void filaMonto(GDITicketRenderer& r, const MonedaCierre& m, std::string_view etiqueta, std::string_view prefijo,
               GDITicketRenderer::Fuente f, GDITicketRenderer::Fuente pequena, bool forzar, double monto);

// A Z report for exactly "Z", an X report otherwise. Errors: the printer's
// open error unchanged, and "error al iniciar impresión en '%s'" for a
// document that did not start, end or reach the queue.
Resultado<void> ImprimirCierreGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                  const PrinterConfig& pc, const DetalleCierre& d, const ConteoFisico& conteo,
                                  const std::string& tipo, const std::string& moneda);
// The same dated `hora` (company time) instead of now: a reprint shows the
// time of its original.
Resultado<void> ImprimirCierreGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                  const PrinterConfig& pc, const DetalleCierre& d, const ConteoFisico& conteo,
                                  const std::string& tipo, const std::string& moneda, const std::tm& hora);

}  // namespace tarvo
