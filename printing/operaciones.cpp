// Printing's whole surface towards the page.
#include "printing/operaciones.h"

#include "core/configuracion/config_local.h"
#include "printing/cierre/pagina_cierre_gdi.h"
#include "printing/configuracion/impresoras.h"
#include "printing/configuracion/printer_config.h"
#include "printing/paginas_prueba/pagina_prueba_gdi.h"
#include "printing/paginas_prueba/test_impresora.h"

namespace tarvo {

void registrarOperacionesPrinting(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("GetPrinterConfig", app, &GetPrinterConfig);
  ops.agregar("SavePrinterConfig", app, &SavePrinterConfig);
  ops.agregar("ObtenerImpresoras", app, &ObtenerImpresoras);
  ops.agregar("TestImpresora", app, &TestImpresora);
  ops.agregar("TestImpresoraGDI", app, &TestImpresoraGDI);
  ops.agregar("TestImpresoraEstacionGDI", app, &TestImpresoraEstacionGDI);
  // The settings are always read here: the page never hands back the
  // record that holds the session token. Printer settings left out (null)
  // are the stored ones.
  ops.agregar("ImprimirCierreGDI", [&app](std::string impresora, nlohmann::json /*ajustes*/,
                                          nlohmann::json impresoraCfg, DetalleCierre d, ConteoFisico conteo,
                                          std::string tipo, std::string moneda) -> Resultado<void> {
    auto cfg = GetConfig(app);
    if (!cfg) return fallo(cfg.error());
    auto pc = impresoraCfg.is_null() ? GetPrinterConfig(app) : Resultado<PrinterConfig>(impresoraCfg.get<PrinterConfig>());
    if (!pc) return fallo(pc.error());
    return ImprimirCierreGDI(app, impresora, *cfg, *pc, d, conteo, tipo, moneda);
  });
}

}  // namespace tarvo
