/*
 * Turns a sale or pre-bill into a printed ticket. Both entry points first load what the caller
 * left out, then choose a printer, read the print format and gather everything in one DatosTicket
 * that the drawn and the ESC/POS layouts share. Receipts go through the copy loops, while a
 * pre-bill is sent once.
 */
#include "printing/recibos/imprimir_ticket.h"

#include <chrono>

#include "core/app/app.h"
#include "core/zona_horaria/ahora_empresa.h"
#include "core/zona_horaria/reloj.h"
#include "platform/texto.h"
#include "pos/historial/historial.h"
#include "pos/pagos/pagos_pedido.h"
#include "printing/cola_app.h"
#include "printing/escpos/imprimir_raw.h"
#include "printing/recibos/copias_recibo.h"
#include "printing/recibos/pagina_ticket_gdi.h"
#include "printing/recibos/ticket_escpos.h"

namespace tarvo {

namespace {

std::tm horaEmpresaRecibo(App& app) { return aTm(ahoraEmpresa(app).local()); }

// The printer settings for the type, paper, size and copies; a failed read
// leaves them empty.
PrinterConfig formatoImpresoraRecibo(App& app) { return GetPrinterConfig(app).value_or(PrinterConfig{}); }

bool esReciboESCPOS(const PrinterConfig& pc) { return pc.tipo_impresora_recibo == "escpos"; }

// Turns the stored JSON rows into payments. A non-empty "tipo" wins over "tipo_pago", rows that
// are not objects are skipped, and a payment needs an amount above 0 to be kept. Anything but an
// array gives no payments, so the receipt prints without that section.
std::vector<pos::Pago> pagosGuardadosRecibo(App& app, const std::string& id) {
  std::vector<pos::Pago> pagos;
  const auto filas = pos::ObtenerPagosPedido(app, id);
  if (!filas.is_array()) return pagos;
  for (const auto& f : filas) {
    if (!f.is_object()) continue;
    pos::Pago p;
    if (auto t = f.find("tipo"); t != f.end() && t->is_string() && !t->get_ref<const std::string&>().empty())
      p.tipo_pago = t->get<std::string>();
    else if (auto tp = f.find("tipo_pago"); tp != f.end() && tp->is_string())
      p.tipo_pago = tp->get<std::string>();
    if (auto m = f.find("monto"); m != f.end() && m->is_number()) p.monto = m->get<double>();
    if (p.monto > 0) pagos.push_back(std::move(p));
  }
  return pagos;
}

}  // namespace

Resultado<ImpresoraTicket> elegirImpresoraTicket(App& app, ConfigLocal cfg) {
  // The name must come before the moved settings: a braced list is evaluated left to right, so the
  // name is copied while `cfg` is still whole.
  if (!cfg.impresora_recibo.empty()) return ImpresoraTicket{cfg.impresora_recibo, std::move(cfg)};
  const auto pc = GetPrinterConfig(app);
  if (pc && !pc->impresora_recibo.empty()) {
    if (cfg.recibo_moneda.empty()) cfg.recibo_moneda = pc->recibo_moneda;
    if (cfg.cabecera_recibo.empty()) cfg.cabecera_recibo = pc->cabecera_recibo;
    if (cfg.pie_recibo.empty()) cfg.pie_recibo = pc->pie_recibo;
    cfg.recibo_propina = pc->recibo_propina;
    cfg.recibo_logo = pc->recibo_logo;
    cfg.recibo_nombre = pc->recibo_nombre;
    return ImpresoraTicket{pc->impresora_recibo, std::move(cfg)};
  }
  // Takes just the printer's name from the stored settings; the ticket keeps the texts and flags
  // it was given.
  if (const auto guardada = GetConfig(app); guardada && !guardada->impresora_recibo.empty())
    return ImpresoraTicket{guardada->impresora_recibo, std::move(cfg)};
  if (pc && !pc->impresora_cocina.empty()) return ImpresoraTicket{pc->impresora_cocina, std::move(cfg)};
  return fallo("debes configurar una impresora en los Ajustes", TipoError::Validacion);
}

Resultado<void> ImprimirReciboRaw(App& app, pos::Recibo r, const ConfigLocal& cfg) {
  // Set before the ticket is built, so both layouts convert with the same rate. With a rate of 0,
  // a cloud rate of 36 and an adjustment of 0.5, it becomes 36.5.
  if (r.tasa <= 1 && cfg.tasa_bcv_nube + cfg.puntos_ajuste > 1) r.tasa = cfg.tasa_bcv_nube + cfg.puntos_ajuste;
  // Stored lines and payments are looked up for a positive total with an order id; any other
  // receipt prints with just what it brought.
  const bool cargar = r.total > 0 && !recortar(r.pedido_id).empty();
  if (cargar && r.lineas.empty()) r.lineas = pos::ObtenerDetallesNube(app, r.pedido_id);
  if (cargar && r.pagos.empty()) r.pagos = pagosGuardadosRecibo(app, r.pedido_id);

  auto elegida = elegirImpresoraTicket(app, cfg);
  if (!elegida) return fallo(elegida.error());
  const auto pc = formatoImpresoraRecibo(app);
  const int64_t copias = copiasGuardadas(pc.copias_recibo);
  DatosTicket d{.pedido_id = r.pedido_id,
                .lineas = std::move(r.lineas),
                .total = r.total,
                .tasa = r.tasa,
                .cliente = r.cliente,
                .documento = r.documento,
                .telefono = r.telefono,
                .mesero = r.mesero,
                .cajero = r.cajero,
                .solicitante = {},
                .propina = r.propina,
                .pagos = std::move(r.pagos),
                .precuenta = false,
                .comprobante = std::move(r.comprobante)};
  if (!esReciboESCPOS(pc)) {
    // Each call passes `d` by value, so one copy's changes to the data never reach the next copy
    // or the ESC/POS ticket.
    auto todas = copiasDibujadasRecibo(app, copias, [&] {
      return ImprimirTicketGDI(app, elegida->impresora, elegida->cfg, pc, d);
    });
    // A printer that did not answer gets no more copies nor the raw form.
    if (!todas) return fallo(todas.error());
    // False means at least one drawn copy failed, and the full count is then sent again below,
    // even if some drawn copies came out.
    if (*todas) return {};
  }
  return copiasReciboESCPOS(app, elegida->impresora, ticketESCPOS(d, elegida->cfg, pc, horaEmpresaRecibo(app)), copias);
}

Resultado<void> ImprimirPrecuentaRaw(App& app, pos::Precuenta p, const ConfigLocal& cfg) {
  if (p.lineas.empty() && !recortar(p.pedido_id).empty()) {
    p.lineas = pos::ObtenerDetallesNube(app, p.pedido_id);
    // The total is rebuilt just when the lines were loaded here and no positive total came with
    // them. Two at 5 less a discount of 3 add 7; a line whose discount exceeds its amount adds 0
    // instead of lowering the others.
    if (!p.lineas.empty() && p.total <= 0) {
      p.total = 0;
      for (const auto& i : p.lineas) p.total += std::max(0.0, i.cantidad * i.precio_unitario - i.descuento);
    }
  }
  auto elegida = elegirImpresoraTicket(app, cfg);
  if (!elegida) return fallo(elegida.error());
  const auto pc = formatoImpresoraRecibo(app);
  DatosTicket d{.pedido_id = p.pedido_id,
                .lineas = std::move(p.lineas),
                .total = p.total,
                .tasa = p.tasa,
                .cliente = p.cliente,
                .documento = {},
                .telefono = {},
                .mesero = p.mesero,
                .cajero = p.cajero,
                .solicitante = p.extras.empty() ? std::string() : recortar(p.extras.front()),
                .propina = 0,
                .pagos = {},
                .precuenta = true};
  // The drawn page is tried once, and its success ends the job.
  if (!esReciboESCPOS(pc) && ImprimirTicketGDI(app, elegida->impresora, elegida->cfg, pc, d)) return {};
  return ImprimirRaw(colaDe(app), elegida->impresora, ticketESCPOS(d, elegida->cfg, pc, horaEmpresaRecibo(app)));
}

}  // namespace tarvo
