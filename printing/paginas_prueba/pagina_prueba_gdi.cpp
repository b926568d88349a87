/*
 * Draws two test pages through the app's print queue, one for the receipt or kitchen printer and
 * one for a named station. Each test refuses an empty printer name, settles the scale, describes
 * the page with the shared helper, then hands dibujarPagina a callback that creates its fonts and
 * draws from top to bottom. The callbacks capture by reference, so they must run before the test
 * function returns.
 */
#include "printing/paginas_prueba/pagina_prueba_gdi.h"

#include <fmt/format.h>

#include "core/texto/minusculas.h"
#include "core/zona_horaria/reloj.h"
#include "platform/texto.h"
#include "printing/cola_app.h"
#include "printing/dibujo/documento.h"

namespace tarvo {

namespace {

constexpr const char* kSinImpresora = "debes seleccionar una impresora primero";

// Font and margin come from the receipt settings even when the kitchen printer or a station is
// tested; the scale is the one setting the caller decides. The last field is the error text for a
// document that cannot start, with the printer's name in it.
PaginaDibujada pagina(const std::string& impresora, std::string titulo, const PrinterConfig& cfg, int64_t escala) {
  return {impresora, std::move(titulo), cfg.fuente_recibo, escala, cfg.margen_recibo,
          fmt::format("error al iniciar impresión en '{}'", impresora)};
}

}  // namespace

// The ESC/POS test takes its scale from here too, so both forms of the test agree. With a kitchen
// size of 120 and a receipt size of 0, the kitchen printer gets 120 and any other name gets 100.
TipoPrueba tipoPrueba(const std::string& impresora, const PrinterConfig& cfg) {
  const auto nombre = recortarEspacios(impresora);
  // Without the check for an empty name, a blank name would match a kitchen printer that was never
  // set, since both trim to nothing. A printer that serves both roles counts as the kitchen's.
  const bool cocina = !nombre.empty() && nombre == recortarEspacios(cfg.impresora_cocina);
  const int64_t escala = cocina ? cfg.tamano_fuente_cocina : cfg.tamano_fuente_recibo;
  return {cocina, escala <= 0 ? 100 : escala};
}

Resultado<void> TestImpresoraGDI(App& app, const std::string& impresora, const PrinterConfig& cfg) {
  if (impresora.empty()) return fallo(kSinImpresora, TipoError::Validacion);
  const auto tipo = tipoPrueba(impresora, cfg);
  return dibujarPagina(colaDe(app), pagina(impresora, "Pagina de Prueba Tarvo POS", cfg, tipo.escala),
                       [&](GDITicketRenderer& r) {
                         const auto titulo = r.createFontPoint(true, 13.5);
                         const auto negrita = r.createFontPoint(true, 10);
                         const auto pequena = r.createFontPoint(false, 8.5);
                         r.drawCentered("=== TARVO POS ===", titulo);
                         r.drawCentered("Pagina de Prueba Inteligente", negrita);
                         r.drawCentered(tipo.cocina ? "[Comanda de Cocina]" : "[Ticket de Recibo]", pequena);
                         r.drawDivider();
                         r.drawKeyValue("Impresora:", impresora, pequena);
                         r.drawKeyValue("Fuente:", cfg.fuente_recibo, pequena);
                         // The same scale the page is described with, so a stored 0 shows here as
                         // 100%.
                         r.drawKeyValue("Escala:", fmt::format("{}%", tipo.escala), pequena);
                         r.drawKeyValue("Papel:", cfg.papel_recibo, pequena);
                         r.drawKeyValue("Fecha y Hora:", fechaHora12(horaLocal()), pequena);
                         r.drawDivider();
                         r.drawCentered("Impresion Inteligente OK", negrita);
                         r.drawCentered("Tipografia TrueType activa", pequena);
                         r.drawDivider();
                       });
}

Resultado<void> TestImpresoraEstacionGDI(App& app, const std::string& impresora, const std::string& estacion,
                                         int64_t escala, const PrinterConfig& cfg) {
  if (impresora.empty()) return fallo(kSinImpresora, TipoError::Validacion);
  // Replaced before the page is described and before the callback captures it, so the drawn size
  // and the printed percentage come from one value.
  if (escala <= 0) escala = 100;
  return dibujarPagina(colaDe(app), pagina(impresora, "Prueba Estacion " + estacion, cfg, escala),
                       [&](GDITicketRenderer& r) {
                         const auto titulo = r.createFontPoint(true, 14);
                         const auto negrita = r.createFontPoint(true, 10.5);
                         const auto cuerpo = r.createFontPoint(false, 10);
                         const auto pequena = r.createFontPoint(false, 8.5);
                         r.drawCentered("=== TARVO POS ===", titulo);
                         r.drawCentered("PRUEBA DE ESTACION", negrita);
                         r.drawDivider();
                         // The station is upper-cased for the paper, while the document's title
                         // keeps it as given.
                         r.drawCentered("[" + mayusculasUnicode(estacion) + "]", titulo);
                         r.drawDivider();
                         r.drawKeyValue("Impresora:", impresora, cuerpo);
                         r.drawKeyValue("Escala:", fmt::format("{}%", escala), cuerpo);
                         r.drawKeyValue("Fecha y Hora:", fechaHora12(horaLocal()), pequena);
                         r.drawDivider();
                         r.drawCentered("Estacion de Impresion Operativa", negrita);
                         r.drawCentered("Segmentacion de comandas lista", pequena);
                         r.drawDivider();
                       });
}

}  // namespace tarvo
