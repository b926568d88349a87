// Printing's whole surface towards the page.
#include "printing/operaciones.h"

#include "core/configuracion/config_local.h"
#include "printing/cierre/pagina_cierre_gdi.h"
#include "printing/comandas/comanda_gdi.h"
#include "printing/configuracion/impresoras.h"
#include "printing/configuracion/printer_config.h"
#include "printing/paginas_prueba/pagina_prueba_gdi.h"
#include "printing/paginas_prueba/test_impresora.h"
#include "printing/recibos/imprimir_ticket.h"
#include "printing/recibos/pagina_ticket_gdi.h"

namespace tarvo {

namespace {

// The settings are always read here: the page never hands back the record
// that holds the session token. Printer settings left out (null) are the
// stored ones.
template <class F>
Resultado<void> conAjustes(App& app, const nlohmann::json& impresoraCfg, F&& imprimir) {
  // Both reads come before `imprimir`, so if either fails its error is returned and nothing is
  // printed.
  auto cfg = GetConfig(app);
  if (!cfg) return fallo(cfg.error());
  // Wrapping the page's record in a Resultado gives both branches one type, so the check below
  // serves the stored settings and the sent ones alike.
  auto pc =
      impresoraCfg.is_null() ? GetPrinterConfig(app) : Resultado<PrinterConfig>(impresoraCfg.get<PrinterConfig>());
  if (!pc) return fallo(pc.error());
  // The callback gets references to locals of this call: it may use them until it returns, but
  // must not keep them.
  return imprimir(*cfg, *pc);
}

using Items = std::vector<pos::ItemCarrito>;
using Textos = std::vector<std::string>;

using puente::detalle::argumento;

// The page's settings record is never read: the stored one is (see below).
Resultado<ConfigLocal> ajustesGuardados(App& app) { return GetConfig(app); }

// Sixteen arguments, the last (the requester) optional; later ones ignored.
Resultado<nlohmann::json> ticketGDIDelPuente(App& app, nlohmann::json& a) {
  auto cfg = ajustesGuardados(app);
  if (!cfg) return fallo(cfg.error());
  // Taken as plain JSON first, because null has to be told apart from a record before it is
  // converted to PrinterConfig.
  auto pcJson = argumento<nlohmann::json>(a, 2);
  auto pc = pcJson.is_null() ? GetPrinterConfig(app) : Resultado<PrinterConfig>(pcJson.get<PrinterConfig>());
  if (!pc) return fallo(pc.error());
  // The numbers are positions in the page's argument list, while the initializers must follow the
  // order in which DatosTicket declares its members; that is why they jump about. Position 1 is
  // not read. When a member is added or moved, its number stays tied to what the page sends, not
  // to its place here.
  DatosTicket d{.pedido_id = argumento<std::string>(a, 8),
                .lineas = argumento<std::vector<pos::ItemCarrito>>(a, 9),
                .total = argumento<double>(a, 10),
                .tasa = argumento<double>(a, 11),
                .cliente = argumento<std::string>(a, 3),
                .documento = argumento<std::string>(a, 4),
                .telefono = argumento<std::string>(a, 5),
                .mesero = argumento<std::string>(a, 6),
                .cajero = argumento<std::string>(a, 7),
                .solicitante = argumento<std::string>(a, 15),
                .propina = argumento<double>(a, 13),
                .pagos = argumento<std::vector<pos::Pago>>(a, 14),
                .precuenta = argumento<bool>(a, 12)};
  auto r = ImprimirTicketGDI(app, argumento<std::string>(a, 0), *cfg, *pc, std::move(d));
  if (!r) return fallo(r.error());
  // Printing yields no value, so success is answered with JSON null.
  return nlohmann::json(nullptr);
}

// Eight arguments, then any number of texts: the first is the requester.
Resultado<nlohmann::json> precuentaDelPuente(App& app, nlohmann::json& a) {
  // Read before any argument is converted, so a failure to get the settings is reported ahead of a
  // badly typed argument.
  auto cfg = ajustesGuardados(app);
  if (!cfg) return fallo(cfg.error());
  // Position 3 is skipped: `total` is 2 and `cliente` is 4. The indexes of the later members
  // depend on that gap.
  pos::Precuenta p{.pedido_id = argumento<std::string>(a, 0),
                   .lineas = argumento<std::vector<pos::ItemCarrito>>(a, 1),
                   .total = argumento<double>(a, 2),
                   .cliente = argumento<std::string>(a, 4),
                   .mesero = argumento<std::string>(a, 5),
                   .cajero = argumento<std::string>(a, 6),
                   .tasa = argumento<double>(a, 7),
                   .extras = {}};
  // The size check keeps `extras` empty when no requester was sent: eight arguments add nothing,
  // nine add the text at position 8, and with ten or more the texts from position 9 on are not
  // read.
  if (a.size() > 8) p.extras.push_back(argumento<std::string>(a, 8));
  auto r = ImprimirPrecuentaRaw(app, std::move(p), *cfg);
  if (!r) return fallo(r.error());
  return nlohmann::json(nullptr);
}

}  // namespace

// Binds the names the page calls to the functions that do the work. Functions that need nothing
// looked up are bound directly; the others go through a lambda or a handler that first fetches the
// stored settings. The lambdas hold `app` by reference, so it must outlive `ops`. A name or a
// parameter order changed here has to change in the page too.
void registrarOperacionesPrinting(puente::RegistroOperaciones& ops, App& app) {
  ops.agregar("GetPrinterConfig", app, &GetPrinterConfig);
  ops.agregar("SavePrinterConfig", app, &SavePrinterConfig, {"configuración de impresoras"});
  ops.agregar("ObtenerImpresoras", app, &ObtenerImpresoras);
  ops.agregar("TestImpresora", app, &TestImpresora);
  ops.agregar("TestImpresoraGDI", app, &TestImpresoraGDI);
  ops.agregar("TestImpresoraEstacionGDI", app, &TestImpresoraEstacionGDI);
  // The unnamed JSON parameter is the page's settings record: it is ignored, but it must stay in
  // the list or the arguments after it would each be read one place early.
  ops.agregar("ImprimirCierreGDI",
              [&app](std::string impresora, nlohmann::json /*ajustes*/, nlohmann::json impresoraCfg, DetalleCierre d,
                     ConteoFisico conteo, std::string tipo, std::string moneda) {
                // Capturing by reference is enough here, since conAjustes calls this lambda before
                // it returns and the parameters live until then.
                return conAjustes(app, impresoraCfg, [&](const ConfigLocal& cfg, const PrinterConfig& pc) {
                  return ImprimirCierreGDI(app, impresora, cfg, pc, d, conteo, tipo, moneda);
                });
              });
  // The station form takes a label and a scale right after the printer settings, and carries
  // `coordinacion`, the round and `otras` besides the items.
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
  // Same leading arguments as the station ticket above, but with no `coordinacion` and no round,
  // so the positions differ from `items` onwards.
  ops.agregar(
      "ImprimirComandaCancelacionEstacionGDI",
      [&app](std::string impresora, nlohmann::json /*ajustes*/, nlohmann::json impresoraCfg, std::string etiqueta,
             int64_t escala, std::string ordenId, Items items, std::string mesa, std::string mesero, Textos otras) {
        return conAjustes(app, impresoraCfg, [&](const ConfigLocal& cfg, const PrinterConfig& pc) {
          return ImprimirComandaCancelacionEstacionGDI(app, impresora, cfg, pc, etiqueta, escala, ordenId, items, mesa,
                                                       mesero, otras);
        });
      });
  // Without a station there is no label, scale, `coordinacion` or `otras`: the order id comes
  // straight after the printer settings.
  ops.agregar("ImprimirComandaGDI",
              [&app](std::string impresora, nlohmann::json /*ajustes*/, nlohmann::json impresoraCfg,
                     std::string ordenId, Items items, std::string mesa, std::string mesero, int64_t ronda) {
                return conAjustes(app, impresoraCfg, [&](const ConfigLocal& cfg, const PrinterConfig& pc) {
                  return ImprimirComandaGDI(app, impresora, cfg, pc, ordenId, items, mesa, mesero, ronda);
                });
              });
  // Differs from the ticket above in its arguments by the missing round alone.
  ops.agregar("ImprimirComandaCancelacionGDI",
              [&app](std::string impresora, nlohmann::json /*ajustes*/, nlohmann::json impresoraCfg,
                     std::string ordenId, Items items, std::string mesa, std::string mesero) {
                return conAjustes(app, impresoraCfg, [&](const ConfigLocal& cfg, const PrinterConfig& pc) {
                  return ImprimirComandaCancelacionGDI(app, impresora, cfg, pc, ordenId, items, mesa, mesero);
                });
              });
  // The receipt operations also read the stored settings in place of the
  // page's record.
  ops.registrar("ImprimirTicketGDI", [&app](nlohmann::json& a) { return ticketGDIDelPuente(app, a); });
  // This handler needs the argument array itself, because it looks at its size to tell whether a
  // requester was sent.
  ops.registrar("ImprimirPrecuentaRaw", [&app](nlohmann::json& a) { return precuentaDelPuente(app, a); });
  // Takes no printer name and no printer settings from the page: the print call gets the app, the
  // receipt and the stored settings. The ignored record sits fourth here, not second.
  ops.agregar("ImprimirReciboRaw",
              [&app](std::string id, std::vector<pos::ItemCarrito> lineas, double total, nlohmann::json /*ajustes*/,
                     std::string cliente, std::string documento, std::string telefono, std::string mesero,
                     std::string cajero, double tasa, double propina, std::vector<pos::Pago> pagos) -> Resultado<void> {
                // The return type is written out so that this early error and the print result at
                // the end both convert to it.
                auto cfg = ajustesGuardados(app);
                if (!cfg) return fallo(cfg.error());
                // The parameters are this lambda's own copies, so the texts and lists can be moved
                // into the receipt; none of them may be used after this point.
                pos::Recibo r{.pedido_id = std::move(id),
                              .lineas = std::move(lineas),
                              .total = total,
                              .cliente = std::move(cliente),
                              .documento = std::move(documento),
                              .telefono = std::move(telefono),
                              .mesero = std::move(mesero),
                              .cajero = std::move(cajero),
                              .tasa = tasa,
                              .propina = propina,
                              .pagos = std::move(pagos)};
                return ImprimirReciboRaw(app, std::move(r), *cfg);
              });
}

}  // namespace tarvo
