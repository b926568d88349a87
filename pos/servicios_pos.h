#pragma once
// What this subsystem calls in the subsystems built after it. Each later
// subsystem fills its slots from its descriptor's start; until then every
// slot does the least its callers need. Held per App (serviciosPos), so each
// test's App starts with the defaults.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/configuracion/config_local.h"
#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// The printer settings this subsystem reads, as printing keeps them. A
// default-made record is the all-empty one a failed read stands for.
struct AjustesImpresion {
  std::string impresora_recibo;
  std::string impresora_cocina;
  std::string tipo_impresora_recibo;  // "escpos": raw tickets; anything else: drawn pages first
  int64_t copias_recibo = 0;
};

// A sale's receipt, as the receipt printer takes it.
struct Recibo {
  std::string pedido_id;  // or the document number, for a reprint
  std::vector<ItemCarrito> lineas;
  double total = 0;  // dollars
  std::string cliente, documento, telefono, mesero, cajero;
  double tasa = 0;     // bolívares per dollar, as settled by the caller
  double propina = 0;  // dollars
  std::vector<Pago> pagos;
  // A payment voucher's title in place of the sale's: its number is a
  // document's, printed whole, and each line's note is printed under it.
  std::string comprobante;
};

// A bill shown before paying.
struct Precuenta {
  std::string pedido_id;  // empty for a cart never saved
  std::vector<ItemCarrito> lineas;
  double total = 0;
  std::string cliente, mesero, cajero;
  double tasa = 0;                  // used as given
  std::vector<std::string> extras;  // the first, when present, is who asked for it
};

struct ServiciosPos {
  ServiciosPos();

  // The cloud circuit breaker: may a one-time cloud read go out now? Only
  // asked, never told the outcome. Allowed until the cloud sync fills it.
  std::function<bool()> allowRequest = [] { return true; };

  // Printing. Callers that go on without the printer settings use
  // GetPrinterConfig(app).value_or(AjustesImpresion{}).
  std::function<Resultado<AjustesImpresion>(App&)> GetPrinterConfig;
  // One raw document, "Tarvo Receipt", to the named printer.
  std::function<Resultado<void>(App&, const std::string& impresora, std::string_view bytes)> ImprimirRaw;
  std::function<Resultado<void>(App&, const Recibo&, const ConfigLocal&)> ImprimirReciboRaw;
  // The pre-bill by value: a caller done with its lines hands them over.
  std::function<Resultado<void>(App&, Precuenta, const ConfigLocal&)> ImprimirPrecuentaRaw;

  // What a finished sale hands on: kitchen, kitchen screens, live accounts.
  // Is any active print station a real printer (not a screen)? The sale's
  // kitchen task asks before it prints. None until orders/ fills it.
  std::function<bool(App&)> tieneEstacionesFisicasActivas;
  // One kitchen round of `lineas`: round code, copies (0 = the configured
  // number) and whether screen jobs are held back. Default: nothing printed,
  // one log line.
  std::function<Resultado<void>(App&, const std::string& pedidoId, const std::vector<ItemCarrito>& lineas,
                                const std::string& mesa, int64_t ronda, const std::string& mesero, int copias,
                                bool sinPantallas)>
      imprimirComandaRawRondaCopiasInterna;
  // The sale's lines to the kitchen screens. Default: nothing sent, one log line.
  std::function<Resultado<void>(App&, const std::string& pedidoId, const std::vector<ItemCarrito>& lineas,
                                const std::string& mesa, const std::string& mesero)>
      EnviarComandaDirectaKDS;
  // Removes the account's live cloud copy; on success it drops the queued
  // row whose entity is entidadCuentaAbierta(pedidoId). Default: nothing.
  std::function<void(App&, const std::string& pedidoId, const std::string& nombre)> eliminarCuentaAbiertaEnVivo;
  // Sends one open account's full copy to the cloud at once, after each
  // save of it. waiter/ fills it. Default: nothing.
  std::function<void(App&, const std::string& pedidoId)> sincronizarCuentaAbiertaEnVivo;

  // Sends one outbox row now, on a task, as the outbox worker would (held
  // against it, so the row goes once): for a change the cloud should see at
  // once. sync/ fills it. Default: nothing; the worker sends it at its pace.
  std::function<void(App&, const std::string& filaId)> enviarDeCola;
};

ServiciosPos& serviciosPos(App& app);

// The outbox entity that deletes an open account's cloud copy. The id is
// query-escaped, so an id from the page cannot add a filter; every id the
// system makes stays as it is. Whoever queues or drops that row uses this.
std::string entidadCuentaAbierta(std::string_view pedidoId);

}  // namespace tarvo::pos
