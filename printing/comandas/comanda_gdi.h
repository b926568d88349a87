#pragma once
// The drawn kitchen and cancellation pages of one station. The kitchen
// dispatch of orders/ calls these when a station prints drawn pages and
// retries from the returned error alone, so a page that did not print
// never returns success.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuracion/config_local.h"
#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"
#include "printing/comandas/item_coordinacion.h"
#include "printing/configuracion/printer_config.h"
#include "printing/dibujo/renderer.h"

namespace tarvo {

class App;

// One kitchen line: the quantity (and two blanks) in `fCantidad`, the name
// wrapped beside it in `fNombre`, then each non-blank line of `notas` as
// ">> " notes in `fNotas`.
void drawItemKitchenRow(GDITicketRenderer& r, std::string_view cantidad, std::string_view nombre,
                        std::string_view notas, GDITicketRenderer::Fuente fCantidad, GDITicketRenderer::Fuente fNombre,
                        GDITicketRenderer::Fuente fNotas);

// Errors: "error abriendo impresora de '%s' (%s): %v" (label, printer, the
// reason) when the printer cannot be opened, and "error iniciando impresión
// en '%s' (%s)" when the document did not start, end or reach the queue.
Resultado<void> ImprimirComandaEstacionGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                           const PrinterConfig& pc, const std::string& etiqueta, int64_t escala,
                                           const std::string& ordenId, const std::vector<pos::ItemCarrito>& items,
                                           const std::vector<ItemCoordinacion>& coordinacion, const std::string& mesa,
                                           const std::string& mesero, int64_t ronda,
                                           const std::vector<std::string>& otrasEstaciones);

// The same errors; a cancelled line without a comment carries "CANCELADO".
Resultado<void> ImprimirComandaCancelacionEstacionGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                                      const PrinterConfig& pc, const std::string& etiqueta,
                                                      int64_t escala, const std::string& ordenId,
                                                      const std::vector<pos::ItemCarrito>& items,
                                                      const std::string& mesa, const std::string& mesero,
                                                      const std::vector<std::string>& otrasEstaciones);

// The same pages for no station: "DESPACHO" at the kitchen size.
Resultado<void> ImprimirComandaGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                   const PrinterConfig& pc, const std::string& ordenId,
                                   const std::vector<pos::ItemCarrito>& items, const std::string& mesa,
                                   const std::string& mesero, int64_t ronda);
Resultado<void> ImprimirComandaCancelacionGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                              const PrinterConfig& pc, const std::string& ordenId,
                                              const std::vector<pos::ItemCarrito>& items, const std::string& mesa,
                                              const std::string& mesero);

}  // namespace tarvo
