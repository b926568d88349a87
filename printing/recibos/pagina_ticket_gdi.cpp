/*
 * Lays out a receipt or pre-bill on a drawn page, from the company name down to the order number.
 * ImprimirTicketGDI settles the rate, the page settings and the time, then passes dibujarTicketGDI
 * to the document as its drawing callback. The section helpers share the renderer's vertical
 * position `curY`, so the order of the calls is the order on paper. They also share one set of
 * fonts and one choice of currencies.
 */
#include "printing/recibos/pagina_ticket_gdi.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/zona_horaria/reloj.h"
#include "platform/texto.h"
#include "printing/cola_app.h"
#include "printing/dibujo/documento.h"
#include "printing/dibujo/lineas_centradas.h"
#include "printing/escpos/formatos.h"
#include "printing/escpos/limpieza.h"
#include "printing/recibos/moneda_ticket.h"

namespace tarvo {

namespace {

// Amounts are floating-point dollars, so these limits keep rounding leftovers from printing a
// discount: 0.003 shows none, 0.01 does.
constexpr double kDescuentoVisibleGDI = 0.004;
constexpr double kSubtotalVisibleGDI = 0.005;

using Fuente = GDITicketRenderer::Fuente;

struct FuentesRecibo {
  Fuente fila, negrita, pequena, titulo, total;
};

// On a page 400 wide with margins of 10, a text 150 wide starts at 240. One 395 wide would start
// at -5 and is held at the left margin instead. Moves `curY` itself, as drawText is given an
// explicit position.
void alineadoDerechaRecibo(GDITicketRenderer& r, const std::string& texto, Fuente f) {
  const auto t = r.measureText(texto, f);
  r.drawText(texto, std::max(r.leftMargin, r.pageWidth - r.rightMargin - t.cx), r.curY, f);
  r.curY += t.cy + 4;
}

void personalRecibo(GDITicketRenderer& r, const DatosTicket& d, Fuente f) {
  // The waiter goes before the cashier, and the pointer then decides the label. With neither, the
  // function returns before the requester's line.
  const std::string* quien = !d.mesero.empty() ? &d.mesero : !d.cajero.empty() ? &d.cajero : nullptr;
  if (!quien) return;
  r.drawKeyValue(quien == &d.mesero ? "Atendido por:" : "Cajero:", mayusculasTicket(*quien), f);
  // A waiter "Ana" and a requester "ANA" are one person, so the name is not printed twice.
  if (!d.solicitante.empty() && !mismaPersona(d.solicitante, *quien))
    r.drawKeyValue("Solicitado por:", mayusculasTicket(d.solicitante), f);
}

void lineasTicketGDI(GDITicketRenderer& r, const DatosTicket& d, MonedasTicket m, const FuentesRecibo& f) {
  double articulos = 0;
  double subtotal = 0;
  for (const auto& i : d.lineas) {
    const auto [bruto, descuento, neto] = importesLinea(i);
    std::string monto = m.dolares ? formatNum(neto) + " $" : "";
    std::string monto2;
    // With both currencies, bolívares go to the second amount behind "= "; when they are the only
    // currency they take the first amount's place, without the sign.
    if (m.bolivares) (m.dolares ? monto2 : monto) = (m.dolares ? "= " : "") + formatBs(neto, d.tasa) + " Bs";
    r.drawItemRow(formatCant(i.cantidad) + "x", mayusculasTicket(i.nombre), monto, monto2, f.fila, f.negrita);
    // Line comments are printed on vouchers only, wrapped to the usable width and advancing `curY`
    // for each piece.
    if (!d.comprobante.empty() && !i.comentario.empty())
      for (const auto& parte : r.wrapText(limpiarTextoTicket(i.comentario), r.usable(), f.pequena)) {
        r.drawText(parte, r.leftMargin, r.curY, f.pequena);
        r.curY += GDITicketRenderer::avance(r.measureText(parte, f.pequena).cy);
      }
    // With both currencies on, the line's discount appears in dollars alone.
    if (descuento > kDescuentoVisibleGDI)
      r.drawKeyValue("  Descuento:",
                     m.dolares ? "-" + formatNum(descuento) + " $" : "-" + formatBs(descuento, d.tasa) + " Bs",
                     f.pequena);
    articulos += i.cantidad;
    // Adds the gross, not the net, so that line discounts show up below as the gap between
    // subtotal and total: gross 20 against a total of 18 prints a discount of 2.
    subtotal += bruto;
  }
  r.drawDivider();
  r.drawKeyValue("Articulos totales:", formatCant(articulos), f.pequena);
  r.drawDivider();
  if (subtotal - d.total > kSubtotalVisibleGDI) {
    if (m.dolares) {
      r.drawKeyValue("SUBTOTAL USD:", formatNum(subtotal) + " $", f.pequena);
      r.drawKeyValue("DESCUENTO USD:", "-" + formatNum(subtotal - d.total) + " $", f.pequena);
    }
    if (m.bolivares) {
      r.drawKeyValue("SUBTOTAL BS:", formatBs(subtotal, d.tasa) + " Bs", f.pequena);
      r.drawKeyValue("DESCUENTO BS:", "-" + formatBs(subtotal - d.total, d.tasa) + " Bs", f.pequena);
    }
    r.drawDivider();
  }
  if (m.dolares) alineadoDerechaRecibo(r, "TOTAL USD: " + formatNum(d.total) + " $", f.total);
  if (m.bolivares) alineadoDerechaRecibo(r, "TOTAL BS: " + formatBs(d.total, d.tasa) + " Bs", f.negrita);
}

// Prints the tip, the payments, and then what is owed or returned. Without payments it ends after
// the tip, with no balance line.
void cobroTicketGDI(GDITicketRenderer& r, const DatosTicket& d, MonedasTicket m, const FuentesRecibo& f) {
  if (d.propina > 0) {
    r.drawDivider();
    if (m.dolares) r.drawKeyValue("PROPINA PAGADA:", formatNum(d.propina) + " $", f.negrita);
    if (m.bolivares) r.drawKeyValue("PROPINA (Bs):", formatBs(d.propina, d.tasa) + " Bs", f.negrita);
  }
  if (d.pagos.empty()) return;
  r.drawDivider();
  r.drawCentered("METODOS DE PAGO", f.negrita);
  double pagado = 0;
  for (const auto& p : d.pagos) {
    // Payment amounts are in dollars whatever currency the ticket shows.
    r.drawKeyValue(limpiarTextoTicket(p.tipo_pago) + ":", formatNum(p.monto) + " $", f.pequena);
    pagado += p.monto;
  }
  // What was not paid is owed: the receipt says so.
  if (const double saldo = saldoPendienteTicket(d); saldo > 0) {
    if (m.dolares) r.drawKeyValue("SALDO PENDIENTE:", formatNum(saldo) + " $", f.negrita);
    if (m.bolivares) r.drawKeyValue("SALDO PENDIENTE (Bs):", formatBs(saldo, d.tasa) + " Bs", f.negrita);
  }
  // The tip is covered before any change is given: a total of 20 with a tip of 2 and 25 paid
  // returns 3.
  if (pagado > d.propina + d.total) {
    const double vuelto = pagado - (d.propina + d.total);
    r.drawKeyValue("CAMBIO / VUELTO:", formatNum(vuelto) + " $", f.negrita);
    if (m.bolivares) r.drawKeyValue("VUELTO (Bs):", formatBs(vuelto, d.tasa) + " Bs", f.negrita);
  }
}

void propinaSugeridaGDI(GDITicketRenderer& r, const DatosTicket& d, MonedasTicket m, const FuentesRecibo& f) {
  r.drawDivider();
  r.drawCentered("PROPINA SUGERIDA", f.negrita);
  // The factors include the bill itself, so the amount shown is total plus tip: at 5%, a total of
  // 20 prints 21, not 1.
  constexpr std::pair<const char*, double> kSugeridas[] = {{"5%", 1.05}, {"8%", 1.08}, {"12%", 1.12}};
  for (const auto& [etiqueta, k] : kSugeridas) {
    const auto usd = formatNum(k * d.total);
    const auto bs = formatBs(k * d.total, d.tasa);
    const std::string valor =
        m.dolares && m.bolivares ? fmt::format("{} $ / {} Bs", usd, bs) : m.dolares ? usd + " $" : bs + " Bs";
    r.drawKeyValue(std::string(etiqueta) + " sugerido:", valor, f.pequena);
  }
}

}  // namespace

std::tm ahoraTicketGDI(std::string_view zona) { return horaEnZonaDeBase(std::string(recortarEspacios(zona))); }

// Currency, header, footer and the name and tip flags are read from `pc`; `cfg` supplies the
// company and branch names.
void dibujarTicketGDI(GDITicketRenderer& r, const DatosTicket& d, const ConfigLocal& cfg, const PrinterConfig& pc,
                      const std::tm& ahora) {
  const FuentesRecibo f{r.createFontPoint(false, 10), r.createFontPoint(true, 10), r.createFontPoint(false, 8.5),
                        r.createFontPoint(true, 13.5), r.createFontPoint(true, 14)};
  const auto m = monedasTicket(pc.recibo_moneda);
  if (const auto empresa = nombreEmpresaTicket(cfg.nombre_empresa, cfg.nombre_local);
      pc.recibo_nombre && !empresa.empty())
    r.drawCentered(mayusculasTicket(empresa), f.titulo);
  if (!pc.cabecera_recibo.empty()) centrarLineasTicket(r, pc.cabecera_recibo, f.pequena);
  // The pre-bill test comes first, so a voucher's title can replace the heading of a receipt but
  // not that of a pre-bill.
  r.drawCentered(d.precuenta               ? std::string("PRECUENTA")
                 : d.comprobante.empty() ? std::string("RECIBO DE VENTA")
                                         : limpiarTextoTicket(d.comprobante),
                 f.titulo);
  r.drawCentered(d.precuenta ? "DOCUMENTO NO FISCAL - PENDIENTE DE PAGO" : "DOCUMENTO NO FISCAL", f.pequena);
  r.drawDivider();
  const auto numero = numeroReciboTicket(d);
  r.drawKeyValue("No. Orden:", numero.empty() ? "DIRECTA" : numero, f.pequena);
  r.drawKeyValue("Fecha:", fechaHoraTicket(ahora), f.pequena);
  personalRecibo(r, d, f.pequena);
  // Document and phone depend on the client's name: if nothing is left of it after cleaning, the
  // whole block is skipped.
  if (const auto cliente = limpiarTextoTicket(d.cliente); !cliente.empty()) {
    r.drawDivider();
    r.drawKeyValue("Cliente:", cliente, f.pequena);
    if (!d.documento.empty()) r.drawKeyValue("CI/RIF:", limpiarTextoTicket(d.documento), f.pequena);
    if (!d.telefono.empty()) r.drawKeyValue("Telefono:", limpiarTextoTicket(d.telefono), f.pequena);
  }
  r.drawDivider();
  lineasTicketGDI(r, d, m, f);
  // Payments belong to the receipt and suggested tips to the pre-bill, so one ticket never carries
  // both.
  if (!d.precuenta) cobroTicketGDI(r, d, m, f);
  if (d.precuenta && pc.recibo_propina) propinaSugeridaGDI(r, d, m, f);
  r.drawDivider();
  if (pc.pie_recibo.empty())
    r.drawCentered("Muchas gracias por su preferencia", f.pequena);
  else
    centrarLineasTicket(r, pc.pie_recibo, f.pequena);
  // A sale without an order id, headed "DIRECTA" above, ends at the footer text. On a receipt the
  // QR code holds the same number as the printed line under it, which for an ordinary sale is the
  // short form of the id.
  if (!d.pedido_id.empty()) {
    if (d.precuenta) {
      r.drawCentered("[ No. Orden / Mesa: " + numero + " ]", f.pequena);
    } else {
      r.drawQRCode(numero);
      r.drawCentered("[ No. Orden: " + numero + " ]", f.pequena);
    }
  }
}

Resultado<void> ImprimirTicketGDI(App& app, const std::string& impresora, const ConfigLocal& cfg,
                                  const PrinterConfig& pc, DatosTicket d) {
  // `d` is this function's own copy, so the new rate and the trimmed requester stay out of the
  // caller's data. The rate is replaced only if the cloud rate plus adjustment is itself above 1.
  if (d.tasa <= 1 && cfg.tasa_bcv_nube + cfg.puntos_ajuste > 1) d.tasa = cfg.tasa_bcv_nube + cfg.puntos_ajuste;
  d.solicitante = recortar(d.solicitante);
  const PaginaDibujada pagina{impresora,
                              d.precuenta ? "Precuenta" : "Recibo de Venta",
                              pc.fuente_recibo,
                              pc.tamano_fuente_recibo,
                              pc.margen_recibo,
                              fmt::format("error al iniciar impresión en '{}'", impresora)};
  // Taken once before drawing starts, in the zone from the settings, so the callback prints a
  // fixed time.
  const auto ahora = ahoraTicketGDI(cfg.zona_horaria);
  return dibujarPagina(colaDe(app), pagina, [&](GDITicketRenderer& r) { dibujarTicketGDI(r, d, cfg, pc, ahora); });
}

}  // namespace tarvo
