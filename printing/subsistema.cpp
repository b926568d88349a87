/*
 * Connects printing to the point of sale: the start function fills four slots of the table that
 * serviciosPos keeps for the app, and sales code prints by calling them. The lambdas capture
 * nothing and use the App given in each call, so no state is held here.
 */
#include "printing/subsistema.h"

#include "pos/servicios_pos.h"
#include "printing/configuracion/printer_config.h"
#include "printing/escpos/imprimir_raw.h"
#include "printing/operaciones.h"
#include "printing/recibos/imprimir_ticket.h"

namespace tarvo {

namespace {

// The counter's printer settings, raw documents, receipts and pre-bills
// go through this subsystem from here on.
void iniciarPrinting(App& app, Tareas&) {
  auto& s = pos::serviciosPos(app);
  s.GetPrinterConfig = [](App& a) -> Resultado<pos::AjustesImpresion> {
    // A read error goes back unchanged. On success just the four settings below are copied across.
    auto c = GetPrinterConfig(a);
    if (!c) return fallo(c.error());
    return pos::AjustesImpresion{.impresora_recibo = c->impresora_recibo,
                                 .impresora_cocina = c->impresora_cocina,
                                 .tipo_impresora_recibo = c->tipo_impresora_recibo,
                                 .copias_recibo = c->copias_recibo};
  };
  s.ImprimirRaw = [](App&, const std::string& impresora, std::string_view bytes) {
    return ImprimirRaw(impresora, bytes);
  };
  s.ImprimirReciboRaw = [](App& a, const pos::Recibo& r, const ConfigLocal& c) { return ImprimirReciboRaw(a, r, c); };
  // The pre-bill arrives by value, so it can be moved on without touching the caller's.
  s.ImprimirPrecuentaRaw = [](App& a, pos::Precuenta p, const ConfigLocal& c) {
    return ImprimirPrecuentaRaw(a, std::move(p), c);
  };
}

// Static storage keeps the reference returned by subsistemaPrinting valid for the whole run.
constexpr Subsistema kPrinting{"printing", &registrarOperacionesPrinting, &iniciarPrinting};

}  // namespace

const Subsistema& subsistemaPrinting() { return kPrinting; }

}  // namespace tarvo
