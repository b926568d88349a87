/*
 * Derives the numbers, names and amounts of a ticket from its data, cleaning outside text before
 * it is upper-cased.
 */
#include "printing/recibos/datos_ticket.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/texto/minusculas.h"
#include "platform/texto.h"
#include "printing/escpos/limpieza.h"

namespace tarvo {

// "ab12-cd34" gives "AB12"; an id without "-" is taken whole.
std::string numeroOrdenTicket(std::string_view pedidoId) {
  return mayusculasTicket(pedidoId.substr(0, pedidoId.find('-')));
}

std::string numeroReciboTicket(const DatosTicket& d) {
  return d.comprobante.empty() ? numeroOrdenTicket(d.pedido_id) : mayusculasTicket(d.pedido_id);
}

double saldoPendienteTicket(const DatosTicket& d) {
  // A total of 20 with a tip of 2 and payments of 15 leaves 7. A leftover of 0.005 counts as paid.
  double pagado = 0;
  for (const auto& p : d.pagos) pagado += p.monto;
  const double saldo = d.total + d.propina - pagado;
  return saldo > 0.009 ? saldo : 0;
}

std::string mayusculasTicket(std::string_view texto) { return mayusculasUnicode(limpiarTextoTicket(texto)); }

std::string fechaHoraTicket(const std::tm& t) {
  const int h = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
  return fmt::format("{:02d}/{:02d}/{:04d} {:02d}:{:02d} {}", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, h, t.tm_min,
                     t.tm_hour < 12 ? "AM" : "PM");
}

bool mismaPersona(std::string_view a, std::string_view b) { return minusculasUnicode(a) == minusculasUnicode(b); }

ImportesLinea importesLinea(const pos::ItemCarrito& i) {
  ImportesLinea r;
  r.bruto = i.cantidad * i.precio_unitario;
  // Two at 5 with a discount of 12 give gross 10, discount 10, net 0. One returned at 5 gives
  // gross -5, discount 0, net -5.
  r.descuento = std::clamp(i.descuento, 0.0, std::max(r.bruto, 0.0));
  r.neto = r.bruto - r.descuento;
  return r;
}

std::string nombreEmpresaTicket(std::string_view empresa, std::string_view local) {
  // Trimmed first, so a company name of only spaces falls back to the branch's.
  auto e = recortar(empresa);
  return limpiarTextoTicket(e.empty() ? recortar(local) : e);
}

}  // namespace tarvo
