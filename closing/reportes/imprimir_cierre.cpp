/*
 * Prints a closing report on the configured printer, or builds its ESC/POS text without printing.
 * Both routes read the local and printer settings once through leerAjustesInforme and pass that
 * snapshot on, so one job cannot mix old and new settings. Drawn copies are tried first unless the
 * printer is set to "escpos"; the raw ticket is built only when it is needed.
 */
#include "closing/reportes/imprimir_cierre.h"

#include <algorithm>

#include "closing/reportes/ticket_cierre.h"
#include "core/app/app.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "core/zona_horaria/reloj.h"
#include "platform/texto.h"
#include "printing/cierre/pagina_cierre_gdi.h"
#include "printing/configuracion/printer_config.h"
#include "printing/recibos/copias_recibo.h"

namespace tarvo::closing {

namespace {

struct AjustesInforme {
  ConfigLocal cfg;
  PrinterConfig pc;
};

// Settings that cannot be read become default values, so the report still goes ahead; printing
// then stops only if no printer name is left.
AjustesInforme leerAjustesInforme(App& app) {
  return {GetConfig(app).value_or(ConfigLocal{}), GetPrinterConfig(app).value_or(PrinterConfig{})};
}

std::string ticketCon(const AjustesInforme& a, const ConteoFisico& conteo, const std::string& tipo,
                      const std::string& moneda, const DetalleCierre& d, const std::tm& hora, bool reimpresion = false) {
  return construirTicketCierre(EntradaTicketCierre{a.cfg, a.pc, d, conteo, tipo, moneda, hora, reimpresion});
}

}  // namespace

std::string construirTicketCierre(App& app, const ConteoFisico& conteo, const std::string& tipo,
                                  const std::string& moneda, const DetalleCierre& detalle) {
  return ticketCon(leerAjustesInforme(app), conteo, tipo, moneda, detalle, aTm(ahoraEmpresa(app).local()));
}

Resultado<void> imprimirCierreConConfigRecibo(App& app, const ConteoFisico& conteo, const std::string& tipo,
                                              const std::string& moneda, const DetalleCierre& detalle,
                                              std::optional<std::tm> hora, bool reimpresion) {
  const auto a = leerAjustesInforme(app);
  // Fixed once before any copy, so all drawn copies and the ESC/POS fallback carry the same time.
  if (!hora) hora = aTm(ahoraEmpresa(app).local());
  // Names are trimmed before the test, so a setting holding only blanks counts as unset and the
  // next one is tried.
  std::string impresora = recortar(a.pc.impresora_recibo);
  if (impresora.empty()) impresora = recortar(a.cfg.impresora_recibo);
  if (impresora.empty()) impresora = recortar(a.pc.impresora_cocina);
  if (impresora.empty()) return fallo("no hay impresora de recibos configurada en los Ajustes", TipoError::Validacion);
  const int64_t copias = copiasGuardadas(a.pc.copias_recibo);
  if (a.pc.tipo_impresora_recibo != "escpos") {
    auto todas = copiasDibujadasRecibo(app, copias, [&] {
      return ImprimirCierreGDI(app, impresora, a.cfg, a.pc, detalle, conteo, tipo, moneda, *hora);
    });
    // Three outcomes: an error ends the job, true means every copy was drawn, and false falls
    // through to ESC/POS for the full number of copies.
    if (!todas) return fallo(todas.error());
    if (*todas) return {};
  }
  return copiasReciboESCPOS(app, impresora, ticketCon(a, conteo, tipo, moneda, detalle, *hora, reimpresion), copias);
}

}  // namespace tarvo::closing
