/*
 * Builds a receipt or pre-bill as one string of printer bytes, touching neither a device nor the
 * clock. ticketESCPOS settles the line width, the separator and the currencies, then its helpers
 * append to the same buffer in printing order: heading, people, lines and totals, tip or payments,
 * footer, QR code. Control sequences and plain ASCII go in as they are, and text from the sale or
 * the settings passes through encodeESCPOS first. The printer keeps a style until told otherwise,
 * so a helper that turns bold on turns it off before it returns.
 */
#include "printing/recibos/ticket_escpos.h"

#include <fmt/format.h>

#include <algorithm>

#include "printing/escpos/codificacion.h"
#include "printing/escpos/comandos.h"
#include "printing/escpos/formatos.h"
#include "printing/escpos/limpieza.h"
#include "printing/escpos/qr.h"
#include "printing/recibos/moneda_ticket.h"

namespace tarvo {

namespace {

// In dollars and below half a cent, so a rounding residue prints no "Desc:" line. The test is
// strict: exactly 0.004 prints nothing.
constexpr double kDescuentoVisibleRecibo = 0.004;
// Applied to the whole list rather than to one line: a gap of 0.003 between the lines and the
// total is taken as rounding, a gap of 0.01 prints the subtotal block.
constexpr double kSubtotalVisibleRecibo = 0.005;

// Blanks between a left and a right part on a line of `ancho` bytes.
std::string rellenoRecibo(int ancho, std::size_t ocupado, int minimo) {
  // The minimum wins when the parts already fill the line: 32 columns with 35 bytes taken gives
  // -3, raised to 1. Without it the cast would turn the negative count into a huge string size.
  const int n = std::max(minimo, ancho - static_cast<int>(ocupado));
  return std::string(static_cast<std::size_t>(n), ' ');
}

// The right part ends on the last column: in 32 columns "TOTAL:" (6 bytes) and "84,00 $" (7 bytes)
// get 19 blanks between them. Parts too long for the line run over it with one blank, and nothing
// is cut.
std::string lineaJustificadaRecibo(int ancho, std::string_view izquierda, std::string_view derecha) {
  return fmt::format("{}{}{}\n", izquierda, rellenoRecibo(ancho, izquierda.size() + derecha.size(), 1), derecha);
}

// The first `n` bytes; a character the cut splits is left to the encoder,
// which prints it as a blank.
std::string_view cortarBytesRecibo(std::string_view s, int n) {
  // A negative count is raised to 0, since as an unsigned size it would let the whole text
  // through. A text shorter than the count is returned whole. The view borrows from `s`, so it
  // must not outlive it.
  return s.substr(0, static_cast<std::size_t>(std::max(n, 0)));
}

// Centring is still on at the end, so the document title that follows is centred too;
// ordenYFechaRecibo goes back to the left margin.
void encabezadoRecibo(std::string& b, const ConfigLocal& cfg, const PrinterConfig& pc) {
  // The reset has to come first, because it would undo the emphasis, size and alignment set after
  // it.
  b += escpos::kInicializar;
  b += escpos::kEnfasisActivo;
  // A stored size of 0 counts as 100 here, whereas the drawn closing report takes 0 as half size.
  b += escpos::bandaTamano(pc.tamano_fuente_recibo == 0 ? 100 : pc.tamano_fuente_recibo);
  b += escpos::kCentrar;
  if (const auto empresa = nombreEmpresaTicket(cfg.nombre_empresa, cfg.nombre_local);
      cfg.recibo_nombre && !empresa.empty()) {
    b += escpos::kNegritaActiva;
    b += encodeESCPOS(mayusculasTicket(empresa) + "\n");
    b += escpos::kNegritaInactiva;
  }
  if (!cfg.cabecera_recibo.empty()) b += encodeESCPOS(limpiarTextoTicket(cfg.cabecera_recibo, true) + "\n");
}

void ordenYFechaRecibo(std::string& b, const DatosTicket& d, const std::tm& ahora) {
  b += escpos::kIzquierda;
  b += encodeESCPOS(fmt::format("No. Orden: {}\n", numeroReciboTicket(d)));
  b += fmt::format("Fecha:     {}\n", fechaHoraTicket(ahora));
}

void pieRecibo(std::string& b, const ConfigLocal& cfg) {
  // Only a truly empty footer gets the default thanks. One made of blanks replaces it.
  b += cfg.pie_recibo.empty() ? encodeESCPOS("Gracias por su visita!!!\n")
                              : encodeESCPOS(limpiarTextoTicket(cfg.pie_recibo, true) + "\n");
}

// `d.total` does not include the tip, so it is added here: a sale of 10 with a tip of 1 prints 11
// as paid. The sum is made in dollars and formatted with the rate afterwards, so both currencies
// state the same amount. The last branch covers every combination other than a single currency.
void propinaPagadaRecibo(std::string& b, const DatosTicket& d, MonedasTicket m, const std::string& sep) {
  const double t = d.tasa;
  if (m.bolivares && !m.dolares) {
    b += encodeESCPOS(fmt::format("PROPINA: {} Bs\n", formatBs(d.propina, t)));
    b += escpos::kNegritaActiva;
    b += encodeESCPOS(fmt::format("TOTAL PAGADO: {} Bs\n", formatBs(d.total + d.propina, t)));
  } else if (m.dolares && !m.bolivares) {
    b += fmt::format("PROPINA: {} $\n", formatNum(d.propina));
    b += escpos::kNegritaActiva;
    b += fmt::format("TOTAL PAGADO: {} $\n", formatNum(d.total + d.propina));
  } else {
    b += encodeESCPOS(fmt::format("PROPINA: {} $ / {} Bs\n", formatNum(d.propina), formatBs(d.propina, t)));
    b += escpos::kNegritaActiva;
    b += encodeESCPOS(fmt::format("TOTAL PAGADO: {} $ / {} Bs\n", formatNum(d.total + d.propina),
                                  formatBs(d.total + d.propina, t)));
  }
  b += escpos::kNegritaInactiva;
  b += sep;
}

// Payments are listed in dollars whatever the receipt's currency; only the outstanding balance
// follows the currencies chosen.
void metodosDePagoRecibo(std::string& b, const DatosTicket& d, MonedasTicket m, int w, const std::string& sep) {
  b += encodeESCPOS("METODOS DE PAGO:\n");
  for (const auto& p : d.pagos) {
    const auto nombre = mayusculasTicket(p.tipo_pago);
    const auto monto = formatNum(p.monto) + " $";
    // The 2 stands for the indent: in 48 columns a 5-byte name and a 7-byte amount leave 34
    // blanks, and the amount still ends on the last column.
    b += encodeESCPOS(fmt::format("  {}{}{}\n", nombre, rellenoRecibo(w, nombre.size() + monto.size() + 2, 1), monto));
  }
  // What was not paid is owed: the receipt says so.
  if (const double saldo = saldoPendienteTicket(d); saldo > 0) {
    b += escpos::kNegritaActiva;
    if (m.dolares) b += lineaJustificadaRecibo(w, "SALDO PENDIENTE:", formatNum(saldo) + " $");
    if (m.bolivares) b += encodeESCPOS(lineaJustificadaRecibo(w, "SALDO PENDIENTE:", formatBs(saldo, d.tasa) + " Bs"));
    b += escpos::kNegritaInactiva;
  }
  b += sep;
}

void propinaSugeridaRecibo(std::string& b, const DatosTicket& d, MonedasTicket m) {
  b += encodeESCPOS("PROPINA SUGERIDA:\n");
  // The factors give the total with the tip already in it: a total of 100 prints 105, 108 and 112.
  constexpr std::pair<const char*, double> kPartes[] = {{"5%", 1.05}, {"8%", 1.08}, {"12%", 1.12}};
  for (const auto& [etiqueta, f] : kPartes) {
    const auto usd = formatNum(d.total * f);
    const auto bs = formatBs(d.total * f, d.tasa);
    if (m.bolivares && !m.dolares)
      b += encodeESCPOS(fmt::format("  {} -> {} Bs\n", etiqueta, bs));
    else if (m.dolares && !m.bolivares)
      b += fmt::format("  {} -> {} $\n", etiqueta, usd);
    else
      b += encodeESCPOS(fmt::format("  {} -> {} $ / {} Bs\n", etiqueta, usd, bs));
  }
  b += "\n";
}

}  // namespace

int columnasTicket(std::string_view papel) { return papel == "58mm" ? 32 : 48; }

// `total` is the caller's figure and is never recomputed. The loop adds up the gross amounts only
// to compare them with it: lines of 20 and 10 against a total of 27 print a subtotal of 30 and a
// discount of 3. When the lines add up to less than the total, the block is left out.
void escribirItemsYTotalesESCPOS(std::string& b, const std::vector<pos::ItemCarrito>& lineas, int w,
                                 std::string_view sep, bool dolares, bool bolivares, double total, double tasa,
                                 bool conNotas) {
  double articulos = 0;
  double brutos = 0;
  for (const auto& i : lineas) {
    // Two bytes are held back, so 32 columns keep 30 bytes of name. The cut points into a
    // temporary, which is why it is copied into a string within the same expression.
    b += encodeESCPOS(std::string(cortarBytesRecibo(mayusculasTicket(i.nombre), w - 2)) + "\n");
    const auto q = formatCant(i.cantidad);
    const auto [bruto, descuento, neto] = importesLinea(i);
    const bool conDescuento = descuento > kDescuentoVisibleRecibo;
    if (bolivares && !dolares) {
      b += encodeESCPOS(lineaJustificadaRecibo(w, fmt::format("  {} x {} Bs", q, formatBs(i.precio_unitario, tasa)),
                                         formatBs(neto, tasa) + " Bs"));
      if (conDescuento) b += encodeESCPOS(fmt::format("  Desc: -{} Bs\n", formatBs(descuento, tasa)));
    } else {
      b += lineaJustificadaRecibo(w, fmt::format("  {} x {} $", q, formatNum(i.precio_unitario)), formatNum(neto) + " $");
      if (bolivares) {
        const auto bs = formatBs(neto, tasa) + " Bs";
        // With both currencies the bolívar amount has a line of its own. Nothing stands to its
        // left, so no minimum blank is needed.
        b += encodeESCPOS(rellenoRecibo(w, bs.size(), 0) + bs + "\n");
      }
      if (conDescuento) b += encodeESCPOS(fmt::format("  Desc: -{} $\n", formatNum(descuento)));
    }
    if (conNotas && !i.comentario.empty()) b += encodeESCPOS("  " + limpiarTextoTicket(i.comentario) + "\n");
    b += "\n";
    // Quantities are added, not lines: 2 of one article and 1.5 of another count as 3.5.
    articulos += i.cantidad;
    brutos += bruto;
  }
  b += sep;
  b += fmt::format("Articulos: {}\n", formatCant(articulos));
  b += sep;
  if (brutos - total > kSubtotalVisibleRecibo) {
    if (dolares) {
      b += lineaJustificadaRecibo(w, "SUBTOTAL:", formatNum(brutos) + " $");
      b += lineaJustificadaRecibo(w, "DESCUENTO:", "-" + formatNum(brutos - total) + " $");
    }
    if (bolivares) {
      b += encodeESCPOS(lineaJustificadaRecibo(w, "SUBTOTAL:", formatBs(brutos, tasa) + " Bs"));
      b += encodeESCPOS(lineaJustificadaRecibo(w, "DESCUENTO:", "-" + formatBs(brutos - total, tasa) + " Bs"));
    }
    b += sep;
  }
  b += escpos::kNegritaActiva;
  if (dolares) b += lineaJustificadaRecibo(w, "TOTAL:", formatNum(total) + " $");
  if (bolivares) b += encodeESCPOS(lineaJustificadaRecibo(w, "TOTAL:", formatBs(total, tasa) + " Bs"));
  b += escpos::kNegritaInactiva;
  b += sep;
  b += "\n";
}

std::string ticketESCPOS(const DatosTicket& d, const ConfigLocal& cfg, const PrinterConfig& pc, const std::tm& ahora) {
  const int w = columnasTicket(pc.papel_recibo);
  const std::string sep = std::string(static_cast<std::size_t>(w), '-') + "\n";
  const auto m = monedasTicket(cfg.recibo_moneda);
  const auto mesero = mayusculasTicket(d.mesero);
  const auto cajero = mayusculasTicket(d.cajero);
  const auto cliente = limpiarTextoTicket(d.cliente);
  std::string b;
  // A starting size, not a limit: ten lines reserve 2624 bytes, and a longer document simply
  // grows.
  b.reserve(1024 + d.lineas.size() * 160);
  encabezadoRecibo(b, cfg, pc);
  // The pre-bill title wins over `comprobante`, which in turn replaces the ordinary receipt title.
  b += encodeESCPOS(d.precuenta             ? "\n       PRECUENTA\n"
                    : d.comprobante.empty() ? "\n    RECIBO DE VENTA\n"
                                            : "\n" + limpiarTextoTicket(d.comprobante) + "\n");
  b += encodeESCPOS(d.precuenta ? "    DOCUMENTO NO FISCAL\n\n" : "  DOCUMENTO NO FISCAL\n\n");
  ordenYFechaRecibo(b, d, ahora);
  if (!mesero.empty()) {
    b += encodeESCPOS("Atendido:  " + mesero + "\n");
    // The requester is looked at only when there is a waiter, and is left out when both are the
    // same person.
    if (const auto quien = mayusculasTicket(d.solicitante);
        d.precuenta && !quien.empty() && !mismaPersona(d.solicitante, d.mesero))
      b += encodeESCPOS("Solicitado: " + quien + "\n");
  }
  if (!cajero.empty()) b += encodeESCPOS("Cajero:    " + cajero + "\n");
  b += sep;
  if (!cliente.empty()) {
    b += encodeESCPOS("Cliente:   " + cliente + "\n");
    // Document and telephone depend on the customer's name: without one neither is printed.
    if (!d.precuenta) {
      if (!d.documento.empty()) b += encodeESCPOS("CI/RIF:    " + limpiarTextoTicket(d.documento) + "\n");
      if (!d.telefono.empty()) b += encodeESCPOS("Telefono:  " + limpiarTextoTicket(d.telefono) + "\n");
    }
    b += sep;
  }
  // Line comments are tied to `comprobante`, not to the kind of document.
  escribirItemsYTotalesESCPOS(b, d.lineas, w, sep, m.dolares, m.bolivares, d.total, d.tasa, !d.comprobante.empty());
  if (d.precuenta) {
    if (cfg.recibo_propina) propinaSugeridaRecibo(b, d, m);
  } else {
    if (d.propina > 0) propinaPagadaRecibo(b, d, m, sep);
    if (!d.pagos.empty()) metodosDePagoRecibo(b, d, m, w, sep);
  }
  pieRecibo(b, cfg);
  // A sale without an order id gets no code. The code, its caption and the order line at the top
  // all take their number from numeroReciboTicket.
  if (!d.precuenta && !d.pedido_id.empty()) {
    const auto numero = numeroReciboTicket(d);
    b += buildEscPosQRCode(numero);
    b += escpos::kCentrar;
    b += encodeESCPOS("[ No. Orden: " + numero + " ]\n");
    b += escpos::kIzquierda;
  }
  b += escpos::kFinTicket;
  return b;
}

}  // namespace tarvo
