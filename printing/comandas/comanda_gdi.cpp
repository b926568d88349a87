/*
 * Draws the kitchen and cancellation tickets as a page through GDITicketRenderer. Each station
 * function has prepararComanda work out the texts, then gives dibujarComanda a callback that draws
 * them from top to bottom once dibujarPagina supplies a renderer. Position is shared through the
 * renderer's curY: after each drawText the code here must move it down itself, or the next text
 * would land on the same spot. The functions without a station call the station ones as "DESPACHO"
 * with the kitchen's size.
 */
#include "printing/comandas/comanda_gdi.h"

#include <fmt/format.h>

#include <cmath>

#include "core/texto/minusculas.h"
#include "core/zona_horaria/reloj.h"
#include "platform/texto.h"
#include "printing/cola_app.h"
#include "printing/comandas/comanda.h"
#include "printing/dibujo/documento.h"

namespace tarvo {

namespace {

using Fuente = GDITicketRenderer::Fuente;

struct FuentesComanda {
  Fuente cuerpo, banner, cantidad, encabezado, mesa, notas;
};

// The initialisers follow the order of the fields: body 11 points, banner 12, quantity 14.5,
// heading 14, table 16, notes 10. Only the weight of the notes differs between the pages, bold on
// a cancellation.
FuentesComanda fuentesComanda(GDITicketRenderer& r, bool notasNegrita) {
  return {r.createFontPoint(false, 11), r.createFontPoint(true, 12), r.createFontPoint(true, 14.5),
          r.createFontPoint(true, 14),  r.createFontPoint(true, 16), r.createFontPoint(notasNegrita, 10)};
}

// The frame of both pages: the open error with the station in it, and the
// start error for a document that did not start, end or reach the queue.
Resultado<void> dibujarComanda(App& app, const std::string& impresora, const PrinterConfig& pc,
                               const std::string& etiqueta, int64_t escala, std::string titulo,
                               const std::function<void(GDITicketRenderer&)>& dibujar) {
  const PaginaDibujada p{.impresora = impresora,
                         .titulo = std::move(titulo),
                         .cara = pc.fuente_recibo,
                         .escala = escalaComanda(escala, pc.tamano_fuente_cocina),
                         .margenes = pc.margen_recibo,
                         .errorInicio = fmt::format("error iniciando impresión en '{}' ({})", etiqueta, impresora)};
  auto r = dibujarPagina(colaDe(app), p, dibujar);
  // The start error is recognised by its text, which already names station and printer, and passes
  // unchanged. Any other failure gets the open prefix and keeps its `tipo`, so a caller can still
  // tell the kinds apart.
  if (r || r.error().mensaje == p.errorInicio) return r;
  return fallo(fmt::format("error abriendo impresora de '{}' ({}): {}", etiqueta, impresora, r.error().mensaje),
               r.error().tipo);
}

// Without a table name the second divider goes too, so two rules never follow each other with
// nothing between them.
void cabeceraPersonal(GDITicketRenderer& r, const Comanda& c, const ConfigLocal& cfg, const FuentesComanda& f) {
  r.drawDivider();
  if (!c.mesa.empty()) {
    r.drawCentered(mayusculasUnicode(c.mesa), f.mesa);
    r.drawDivider();
  }
  r.drawKeyValue(etiquetaPersonal(cfg.modo_operacion) + ":", c.mesero, f.cuerpo);
}

// A line as it is when it fits, else wrapped within `ancho`.
std::vector<std::string> lineasDentro(GDITicketRenderer& r, const std::string& texto, int ancho, Fuente f) {
  if (r.measureText(texto, f).cx <= ancho) return {texto};
  return r.wrapText(texto, ancho, f);
}

void otrasEstaciones(GDITicketRenderer& r, const Comanda& c, const FuentesComanda& f) {
  for (const auto& o : c.otras) r.drawCentered(fmt::format("*** LLEVA PRODUCTO DE {} ***", o), f.banner);
  r.drawDivider();
}

}  // namespace

// Lays out two columns: the quantity at the left margin and, from `x` on, the name with its
// wrapped lines and notes. It starts at r.curY and leaves it below the row, so calling it in turn
// stacks the rows.
void drawItemKitchenRow(GDITicketRenderer& r, std::string_view cantidad, std::string_view nombre,
                        std::string_view notas, Fuente fCantidad, Fuente fNombre, Fuente fNotas) {
  const std::string q = std::string(cantidad) + "  ";
  const auto qs = r.measureText(q, fCantidad);
  // The name gets what the quantity leaves, less 6: with 380 usable and a quantity 50 wide, 324.
  // The two blanks in `q` are measured too and form the gap between the columns.
  const auto lineas = r.wrapText(nombre, r.usable() - qs.cx - 6, fNombre);
  const int x = r.leftMargin + qs.cx;
  r.drawText(q, r.leftMargin, r.curY, fCantidad);
  // front() relies on wrapText giving at least one line, even for an empty name.
  r.drawText(lineas.front(), x, r.curY, fNombre);
  const int h = std::max(qs.cy, r.measureText(lineas.front(), fNombre).cy);
  // The gap is 22 % of the taller text, rounded down, but at least 3: a height of 40 adds 8, a
  // height of 10 adds 3.
  r.curY += h + std::max(3, static_cast<int>(std::floor(0.22 * h)));
  for (std::size_t i = 1; i < lineas.size(); ++i)
    r.curY += GDITicketRenderer::avance(r.drawText(lineas[i], x, r.curY, fNombre));
  // Notes start 4 further in than the name and wrap 14 narrower than its column, which leaves 10
  // free on the right.
  for (const auto& parte : partesComentario(notas))
    for (const auto& linea : r.wrapText(">> " + parte, r.usable() - qs.cx - 14, fNotas))
      r.curY += r.drawText(linea, x + 4, r.curY, fNotas) + 3;
  r.curY += 4;
}

Resultado<void> ImprimirComandaEstacionGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                           const PrinterConfig& pc, const std::string& etiqueta, int64_t escala,
                                           const std::string& ordenId, const std::vector<pos::ItemCarrito>& items,
                                           const std::vector<ItemCoordinacion>& coordinacion, const std::string& mesa,
                                           const std::string& mesero, int64_t ronda,
                                           const std::vector<std::string>& otras) {
  // Prepared before the page is opened. The callback below holds `c` and the arguments by
  // reference, so it has to run before this function returns.
  const Comanda c = prepararComanda({etiqueta, ordenId, items, coordinacion, mesa, mesero, otras, ronda});
  const std::string titulo = etiqueta.empty() ? "Orden de Producción" : "Orden: " + etiqueta;
  return dibujarComanda(app, impresora, pc, etiqueta, escala, titulo, [&](GDITicketRenderer& r) {
    const auto f = fuentesComanda(r, false);
    r.drawCentered(fmt::format("=== ORDEN: {} ===", c.encabezado), f.encabezado);
    if (!c.ronda.banner.empty()) r.drawCentered(c.ronda.banner, f.banner);
    cabeceraPersonal(r, c, cfg, f);
    r.drawCentered(fmt::format("{} {}", fechaHoraComanda(horaEnZonaDeBase(cfg.zona_horaria)), c.ronda.etiqueta),
                   f.cuerpo);
    // Tested on the number, not the id: an id such as "-7" has an empty first part and gets
    // neither this row nor the QR code below.
    if (!c.numero.empty()) r.drawKeyValue("No. Orden:", c.numero, f.cuerpo);
    r.drawDivider();
    for (const auto& l : c.lineas)
      drawItemKitchenRow(r, l.cantidad, l.nombre, l.comentario, f.cantidad, f.banner, f.notas);
    r.drawDivider();
    if (!c.coordinacion.empty()) {
      r.drawCentered("COORDINACION CON OTRAS AREAS:", f.banner);
      r.drawDivider();
      for (const auto& l : c.coordinacion) {
        // `nombre` already carries quantity and area, so the line runs over the full width instead
        // of using the two columns of drawItemKitchenRow.
        for (const auto& linea : lineasDentro(r, l.nombre, r.usable(), f.banner)) {
          r.drawText(linea, r.leftMargin, r.curY, f.banner);
          r.curY += r.measureText(linea, f.cuerpo).cy + 3;
        }
        const std::string sangria = "      ";
        // The indent is drawn as part of each text, so its width is taken off before wrapping;
        // otherwise a full line would run past the right margin.
        const int ancho = r.usable() - r.measureText(sangria, f.notas).cx;
        for (const auto& n : l.notas)
          for (const auto& linea : lineasDentro(r, ">> " + n, ancho, f.notas))
            r.curY += r.drawText(sangria + linea, r.leftMargin, r.curY, f.notas) + 2;
      }
      r.drawDivider();
    } else if (!otras.empty()) {
      otrasEstaciones(r, c, f);
    }
    if (!c.numero.empty()) {
      r.drawQRCode(c.qr);
      r.drawCentered(fmt::format("[ #{} ]", c.numero), f.notas);
    }
  });
}

Resultado<void> ImprimirComandaCancelacionEstacionGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                                      const PrinterConfig& pc, const std::string& etiqueta,
                                                      int64_t escala, const std::string& ordenId,
                                                      const std::vector<pos::ItemCarrito>& items,
                                                      const std::string& mesa, const std::string& mesero,
                                                      const std::vector<std::string>& otras) {
  // The empty braces and the round 0 only fill their places: this page draws neither.
  const Comanda c = prepararComanda({etiqueta, ordenId, items, {}, mesa, mesero, otras, 0});
  return dibujarComanda(app, impresora, pc, etiqueta, escala, "Cancelacion " + etiqueta, [&](GDITicketRenderer& r) {
    const auto f = fuentesComanda(r, true);
    r.drawCentered("=== COMANDA CANCELADA ===", f.encabezado);
    r.drawCentered(fmt::format("*** NO PREPARAR ({}) ***", c.encabezado), f.banner);
    cabeceraPersonal(r, c, cfg, f);
    r.drawCentered(fechaHoraComanda(horaEnZonaDeBase(cfg.zona_horaria)) + " [Cancelado]", f.cuerpo);
    if (!c.ordenId.empty()) r.drawKeyValue("No. Orden:", c.numero, f.cuerpo);
    r.drawDivider();
    // The notes argument is not empty for any item: one without a comment shows ">> CANCELADO",
    // the others show their own comment.
    for (const auto& l : c.lineas)
      drawItemKitchenRow(r, l.cantidad, l.nombre, l.comentario.empty() ? "CANCELADO" : l.comentario, f.cantidad,
                         f.banner, f.notas);
    r.drawDivider();
    if (!otras.empty()) otrasEstaciones(r, c, f);
  });
}

Resultado<void> ImprimirComandaGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                   const PrinterConfig& pc, const std::string& ordenId,
                                   const std::vector<pos::ItemCarrito>& items, const std::string& mesa,
                                   const std::string& mesero, int64_t ronda) {
  // The kitchen size is passed as the station's, so escalaComanda returns it, or 100 when it is
  // below 1. The empty lists leave out both the coordination block and the notices.
  return ImprimirComandaEstacionGDI(app, impresora, cfg, pc, "DESPACHO", pc.tamano_fuente_cocina, ordenId, items, {},
                                    mesa, mesero, ronda, {});
}

Resultado<void> ImprimirComandaCancelacionGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                              const PrinterConfig& pc, const std::string& ordenId,
                                              const std::vector<pos::ItemCarrito>& items, const std::string& mesa,
                                              const std::string& mesero) {
  // The empty list of other stations leaves out the notices and their closing divider.
  return ImprimirComandaCancelacionEstacionGDI(app, impresora, cfg, pc, "DESPACHO", pc.tamano_fuente_cocina, ordenId,
                                               items, mesa, mesero, {});
}

}  // namespace tarvo
