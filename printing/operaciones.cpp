// Printing's whole surface towards the page.
#include "printing/operaciones.h"

#include "core/configuracion/config_local.h"
#include "printing/cierre/pagina_cierre_gdi.h"
#include "printing/comandas/comanda_gdi.h"
#include "printing/configuracion/impresoras.h"
#include "printing/configuracion/printer_config.h"
#include "printing/paginas_prueba/pagina_prueba_gdi.h"
#include "printing/paginas_prueba/test_impresora.h"

namespace tarvo {

namespace {

// The settings are always read here: the page never hands back the record
// that holds the session token. Printer settings left out (null) are the
// stored ones.
template <class F>
Resultado<void> conAjustes(App& app, const nlohmann::json& impresoraCfg, F&& imprimir) {
  auto cfg = GetConfig(app);
  if (!cfg) return fallo(cfg.error());
  auto pc =
      impresoraCfg.is_null() ? GetPrinterConfig(app) : Resultado<PrinterConfig>(impresoraCfg.get<PrinterConfig>());
  if (!pc) return fallo(pc.error());
  return imprimir(*cfg, *pc);
}

using Items = std::vector<pos::ItemCarrito>;
using Textos = std::vector<std::string>;

}  // namespace

void registrarOperacionesPrinting(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("GetPrinterConfig", app, &GetPrinterConfig);
  ops.agregar("SavePrinterConfig", app, &SavePrinterConfig);
  ops.agregar("ObtenerImpresoras", app, &ObtenerImpresoras);
  ops.agregar("TestImpresora", app, &TestImpresora);
  ops.agregar("TestImpresoraGDI", app, &TestImpresoraGDI);
  ops.agregar("TestImpresoraEstacionGDI", app, &TestImpresoraEstacionGDI);
  ops.agregar("ImprimirCierreGDI",
              [&app](std::string impresora, nlohmann::json /*ajustes*/, nlohmann::json impresoraCfg, DetalleCierre d,
                     ConteoFisico conteo, std::string tipo, std::string moneda) {
                return conAjustes(app, impresoraCfg, [&](const ConfigLocal& cfg, const PrinterConfig& pc) {
                  return ImprimirCierreGDI(app, impresora, cfg, pc, d, conteo, tipo, moneda);
                });
              });
  ops.agregar(
      "ImprimirComandaEstacionGDI",
      [&app](std::string impresora, nlohmann::json /*ajustes*/, nlohmann::json impresoraCfg, std::string etiqueta,
             int64_t escala, std::string ordenId, Items items, std::vector<ItemCoordinacion> coordinacion,
             std::string mesa, std::string mesero, int64_t ronda, Textos otras) {
        return conAjustes(app, impresoraCfg, [&](const ConfigLocal& cfg, const PrinterConfig& pc) {
          return ImprimirComandaEstacionGDI(app, impresora, cfg, pc, etiqueta, escala, ordenId, items, coordinacion,
                                            mesa, mesero, ronda, otras);
        });
      });
  ops.agregar(
      "ImprimirComandaCancelacionEstacionGDI",
      [&app](std::string impresora, nlohmann::json /*ajustes*/, nlohmann::json impresoraCfg, std::string etiqueta,
             int64_t escala, std::string ordenId, Items items, std::string mesa, std::string mesero, Textos otras) {
        return conAjustes(app, impresoraCfg, [&](const ConfigLocal& cfg, const PrinterConfig& pc) {
          return ImprimirComandaCancelacionEstacionGDI(app, impresora, cfg, pc, etiqueta, escala, ordenId, items, mesa,
                                                       mesero, otras);
        });
      });
  ops.agregar("ImprimirComandaGDI",
              [&app](std::string impresora, nlohmann::json /*ajustes*/, nlohmann::json impresoraCfg,
                     std::string ordenId, Items items, std::string mesa, std::string mesero, int64_t ronda) {
                return conAjustes(app, impresoraCfg, [&](const ConfigLocal& cfg, const PrinterConfig& pc) {
                  return ImprimirComandaGDI(app, impresora, cfg, pc, ordenId, items, mesa, mesero, ronda);
                });
              });
  ops.agregar("ImprimirComandaCancelacionGDI",
              [&app](std::string impresora, nlohmann::json /*ajustes*/, nlohmann::json impresoraCfg,
                     std::string ordenId, Items items, std::string mesa, std::string mesero) {
                return conAjustes(app, impresoraCfg, [&](const ConfigLocal& cfg, const PrinterConfig& pc) {
                  return ImprimirComandaCancelacionGDI(app, impresora, cfg, pc, ordenId, items, mesa, mesero);
                });
              });
}

}  // namespace tarvo
