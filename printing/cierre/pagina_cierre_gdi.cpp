/*
 * Draws the X or Z closing report as a ticket page. ImprimirCierreGDI settles the exchange rate,
 * titles the page by report type and hands dibujarPagina a function that draws from top to bottom:
 * company, dates and document range, takings by method, discounts, refunds, physical count and
 * system total. monedaCierre decides once which currencies show, and filaMonto applies that to the
 * amount rows. Rows are placed at the renderer's running curY, so the order of the calls is the
 * order on paper.
 */
#include "printing/cierre/pagina_cierre_gdi.h"

#include <fmt/format.h>

#include <cmath>
#include <ctime>

#include "core/texto/minusculas.h"
#include "core/zona_horaria/reloj.h"
#include "platform/texto.h"
#include "printing/cola_app.h"
#include "printing/dibujo/documento.h"
#include "printing/dibujo/lineas_centradas.h"
#include "printing/dibujo/margenes.h"
#include "printing/escpos/formatos.h"
#include "printing/escpos/limpieza.h"

namespace tarvo {

namespace {

// Dollar amounts up to this far from zero count as zero: 0.004 is nothing, 0.01 is shown. It also
// absorbs the rounding noise of summed doubles.
constexpr double kTolerancia = 0.004;

// Trimmed and lower-cased, so " USD " and "usd" select the same currency.
std::string palabra(std::string_view s) { return minusculasUnicode(recortarEspacios(s)); }

// The first of the two texts that is not empty once trimmed.
std::string primeroNoVacio(std::string_view a, std::string_view b) {
  auto t = recortar(a);
  return t.empty() ? recortar(b) : t;
}

std::string hora12(const std::tm& t) {
  // Hour 0 prints as 12 AM, 12 as 12 PM and 13 as 01 PM.
  const int h = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  return fmt::format("{:02d}:{:02d}:{:02d} {}", h, t.tm_min, t.tm_sec, t.tm_hour < 12 ? "AM" : "PM");
}

}  // namespace

// The first non-empty word wins: the argument, then the printer settings, then the shop settings.
// "ambos" sets both flags, "bs" bolivars alone, and "usd" or no word at all dollars alone.
MonedaCierre monedaCierre(const std::string& moneda, const ConfigLocal& cfg, const PrinterConfig& pc,
                          double tasa) {
  auto w = palabra(moneda);
  if (w.empty()) w = palabra(pc.recibo_moneda);
  if (w.empty()) w = palabra(cfg.recibo_moneda);
  return {w == "usd" || w == "ambos" || w.empty(), w == "bs" || w == "ambos", tasa};
}

void filaMonto(GDITicketRenderer& r, const MonedaCierre& m, std::string_view etiqueta, std::string_view prefijo,
               GDITicketRenderer::Fuente f, GDITicketRenderer::Fuente pequena, bool forzar, double monto) {
  const auto dolares = fmt::format("{}{} $", prefijo, formatNum(monto));
  const auto bolivares = fmt::format("{}{} Bs", prefijo, formatNum(monto * m.tasa));
  // One currency gives one row. Equal flags give the dollar row with the bolivars beneath it: 10
  // at a rate of 36.5 shows the 10 in dollars, then 365 in bolivars.
  if (m.dolares != m.bolivares) {
    r.drawKeyValue(etiqueta, m.dolares ? dolares : bolivares, f);
    return;
  }
  r.drawKeyValue(etiqueta, dolares, f);
  // A zero amount gets no second row unless the caller forces it, as the section totals do.
  if (!forzar && std::abs(monto) <= kTolerancia) return;
  const auto linea = "= " + bolivares;
  const auto t = r.measureText(linea, pequena);
  // Right-aligned by hand: on a page 576 wide with a right margin of 10, a text 100 wide starts at
  // 466. A text too wide for that starts at the left margin, not before it.
  r.drawText(linea, std::max(r.leftMargin, r.pageWidth - r.rightMargin - t.cx), r.curY, pequena);
  r.curY += t.cy + 2;
}

Resultado<void> ImprimirCierreGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                  const PrinterConfig& pc, const DetalleCierre& d, const ConteoFisico& conteo,
                                  const std::string& tipo, const std::string& moneda) {
  // Takes the time once, in the shop's zone, so the date and hour on the page belong to the same
  // moment.
  return ImprimirCierreGDI(app, impresora, cfg, pc, d, conteo, tipo, moneda, horaEnZonaDeBase(cfg.zona_horaria));
}

Resultado<void> ImprimirCierreGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                  const PrinterConfig& pc, const DetalleCierre& d, const ConteoFisico& conteo,
                                  const std::string& tipo, const std::string& moneda, const std::tm& ahora) {
  // A rate of 1 or less counts as none: the closing's own comes first, then the settings' rate
  // plus points, then 1, which leaves amounts as they are. A closing with 0 and settings of 36
  // plus 0.5 prints at 36.5.
  double tasa = d.tasa_bcv;
  if (tasa <= 1) tasa = cfg.tasa_bcv_nube + cfg.puntos_ajuste;
  if (tasa <= 1) tasa = 1;
  // A type other than exactly "Z" is printed as an X report.
  const bool z = tipo == "Z";
  const PaginaDibujada pagina{impresora,
                              z ? "Reporte Z - Cierre de Turno" : "Reporte X - Lectura Parcial",
                              pc.fuente_recibo,
                              pc.tamano_fuente_recibo,
                              pc.margen_recibo,
                              fmt::format("error al iniciar impresión en '{}'", impresora)};
  // The top margin is turned from millimetres into dots: 5 mm at 203 dpi is 5 * 203 / 25.4,
  // rounded to 40.
  return dibujarPagina(colaDe(app), pagina, [&](GDITicketRenderer& r) {
    // The only drawn page that honours the top margin.
    if (const auto arriba = parseMargenes(pc.margen_recibo).Arriba; arriba > 0)
      r.curY += static_cast<int>(std::lround(r.dpiY * static_cast<double>(arriba) / 25.4));
    const auto fila = r.createFontPoint(false, 10);
    const auto negrita = r.createFontPoint(true, 10);
    const auto pequena = r.createFontPoint(false, 8.5);
    const auto titulo = r.createFontPoint(true, 13.5);
    const auto m = monedaCierre(moneda, cfg, pc, tasa);
    auto monto = [&](std::string_view etiqueta, std::string_view prefijo, GDITicketRenderer::Fuente f, bool forzar,
                     double a) { filaMonto(r, m, etiqueta, prefijo, f, pequena, forzar, a); };

    const auto empresa = limpiarTextoTicket(primeroNoVacio(cfg.nombre_empresa, cfg.nombre_local));
    // The tax number and address print only under a company name, so switching the name off hides
    // all three.
    if (pc.recibo_nombre && !empresa.empty()) {
      r.drawCentered(mayusculasUnicode(empresa), titulo);
      if (const auto rif = limpiarTextoTicket(recortar(cfg.rif_empresa)); !rif.empty())
        r.drawCentered("RIF: " + rif, pequena);
      if (const auto dir = limpiarTextoTicket(recortar(cfg.direccion_empresa)); !dir.empty())
        r.drawCentered(dir, pequena);
    }
    // The printer settings' header wins over the shop's; one made of blanks counts as empty.
    centrarLineasTicket(r, primeroNoVacio(pc.cabecera_recibo, cfg.cabecera_recibo), pequena);

    r.drawCentered(z ? "=== REPORTE Z ===" : "=== REPORTE X ===", titulo);
    r.drawCentered(z ? "CIERRE DE TURNO" : "LECTURA PARCIAL", negrita);
    r.drawCentered("DOCUMENTO NO FISCAL", pequena);
    r.drawDivider();

    // std::tm counts months from 0 and years from 1900, hence the two additions.
    r.drawKeyValue("Fecha:", fmt::format("{:02d}/{:02d}/{:04d}", ahora.tm_mday, ahora.tm_mon + 1, ahora.tm_year + 1900),
                   pequena);
    r.drawKeyValue("Hora:", hora12(ahora), pequena);
    if (d.numero_informe > 0) r.drawKeyValue("Informe #:", std::to_string(d.numero_informe), pequena);
    // Without a first document both range rows are left out.
    if (!d.primer_documento.empty()) {
      r.drawKeyValue("Del documento:", limpiarTextoTicket(d.primer_documento), pequena);
      r.drawKeyValue("Al documento:", limpiarTextoTicket(d.ultimo_documento), pequena);
    }
    r.drawKeyValue("Transacciones:", std::to_string(d.cantidad_ventas), pequena);
    // A rate of 1 is the fallback for having none, so it is not shown.
    if (m.bolivares && tasa > 1) r.drawKeyValue("Tasa BCV:", formatNum(tasa) + " Bs", pequena);
    r.drawDivider();

    r.drawCentered("METODOS DE PAGO", negrita);
    for (const auto& nombre : obtenerListaMetodosOrdenada(d)) {
      const auto it = d.ventas_por_metodo.find(nombre);
      // A listed method without sales prints as 0. The list always holds "Crédito", so this
      // section is never empty.
      const double a = it == d.ventas_por_metodo.end() ? 0 : it->second;
      monto(limpiarTextoTicket(nombre) + ":", "", a > kTolerancia ? negrita : fila, false, a);
    }
    r.drawDivider();
    monto("Total cobrado:", "", negrita, true, d.ventas_brutas);
    r.drawDivider();

    if (d.total_descuentos > kTolerancia) {
      r.drawCentered("DESCUENTOS", negrita);
      r.drawKeyValue("Ventas con descuento:", std::to_string(d.cantidad_descuentos), pequena);
      monto("Total descuentos:", "-", negrita, true, d.total_descuentos);
      r.drawDivider();
    }

    if (d.total_reembolsos > kTolerancia) {
      r.drawCentered("DEVOLUCIONES", negrita);
      r.drawKeyValue("Cantidad devoluciones:", std::to_string(d.cantidad_devoluciones), pequena);
      // The amounts shown are positive; the minus sign is only the prefix.
      for (const auto& [nombre, a] : d.reembolsos_por_metodo)  // std::map: byte order
        if (a > kTolerancia) monto("  " + limpiarTextoTicket(nombre) + ":", "-", fila, false, a);
      monto("Devoluciones totales:", "-", negrita, true, d.total_reembolsos);
      r.drawDivider();
    }

    if (!conteo.empty()) {
      r.drawCentered("CONTEO FISICO", negrita);
      double contado = 0;
      for (const auto& [etiqueta, a] : conteo) {
        monto("  " + limpiarTextoTicket(etiqueta) + ":", "", fila, false, a);
        contado += a;
      }
      monto("Total fisico:", "", negrita, true, contado);
      // The count is compared with sales less refunds, not with the gross: 95 counted against a
      // net of 100 gives -5, printed as "Faltante" with a minus prefix and the absolute amount. A
      // difference within the tolerance prints as "Diferencia" without a sign.
      const double dif = contado - d.venta_neta;
      if (dif > kTolerancia)
        monto("Sobrante:", "+", negrita, false, std::abs(dif));
      else if (dif < -kTolerancia)
        monto("Faltante:", "-", negrita, false, std::abs(dif));
      else
        monto("Diferencia:", "", negrita, false, std::abs(dif));
      r.drawDivider();
    }

    const double v = d.venta_neta;
    if (m.bolivares && !m.dolares) {
      r.drawKeyValue("TOTAL SISTEMA:", formatNum(tasa * v) + " Bs", titulo);
    } else if (m.dolares && !m.bolivares) {
      r.drawKeyValue("TOTAL SISTEMA:", formatNum(v) + " $", titulo);
    } else {
      // Equal flags print both totals, as filaMonto does for its rows: a net of 100 at a rate of
      // 36.5 adds a second total of 3650 in bolivars.
      r.drawKeyValue("TOTAL SISTEMA:", formatNum(v) + " $", titulo);
      r.drawKeyValue("TOTAL SISTEMA (Bs):", formatNum(tasa * v) + " Bs", negrita);
    }
    r.drawDivider();

    r.drawCentered(z ? "* TURNO CERRADO *" : "* SIN CERRAR TURNO *", negrita);
    centrarLineasTicket(r, primeroNoVacio(pc.pie_recibo, cfg.pie_recibo), pequena);
  });
}

}  // namespace tarvo
