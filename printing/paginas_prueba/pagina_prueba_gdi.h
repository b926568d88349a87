#pragma once
// The drawn test pages: the receipt or kitchen printer's, and a print
// station's. Each shows the settings its printer prints with.
#include <cstdint>
#include <string>

#include "platform/resultado.h"
#include "printing/configuracion/printer_config.h"

namespace tarvo {

class App;

// Which printer a test is for: the kitchen's when the trimmed name equals
// the trimmed `impresora_cocina` exactly (letter case counts), else the
// receipt's; its scale, 0 or less as 100 (before the renderer's limits).
struct TipoPrueba {
  bool cocina = false;
  int64_t escala = 100;
};
TipoPrueba tipoPrueba(const std::string& impresora, const PrinterConfig& cfg);

// "Pagina de Prueba Tarvo POS". Errors: "debes seleccionar una impresora
// primero" for an empty name, the printer's open error, and "error al
// iniciar impresión en '%s'" for a document that did not start or end.
Resultado<void> TestImpresoraGDI(App& app, const std::string& impresora, const PrinterConfig& cfg);

// "Prueba Estacion " and the station's name; the station's scale, 0 or
// less as 100. The same errors.
Resultado<void> TestImpresoraEstacionGDI(App& app, const std::string& impresora, const std::string& estacion,
                                         int64_t escala, const PrinterConfig& cfg);

}  // namespace tarvo
