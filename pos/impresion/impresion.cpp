/*
 * Loads the settings, packs the caller's values into one record and passes it to a printing
 * function taken from the services table. A pre-bill or a receipt stops with the settings' error
 * when they cannot be read, while the drawer treats that as nothing to do. What the printing
 * function returns goes back to the caller unchanged.
 */
#include "pos/impresion/impresion.h"

#include <string_view>

#include "core/configuracion/config_local.h"
#include "pos/servicios_pos.h"

namespace tarvo::pos {

namespace {

// ESC p: drawer pin 2, 25 units on, 25 units off.
constexpr std::string_view kPulsoCajon{"\x1B\x70\x00\x19\x19", 5};

}  // namespace

// With a cloud rate of 36 and 0.5 points, a received 0 or 1 becomes 36.5 and a received 40 stays
// 40. With both settings at 0, a received 1 stays 1.
double tasaRecibo(double recibida, double tasaBcvNube, double puntosAjuste) {
  const double suma = tasaBcvNube + puntosAjuste;
  return recibida <= 1 && suma > 1 ? suma : recibida;
}

Resultado<void> ImprimirPrecuenta(App& app, std::string pedidoId, std::string nombreCuenta, std::string mesero,
                                  std::string cajero, std::vector<ItemCarrito> lineas, double total, double tasa) {
  auto cfg = GetConfig(app);
  if (!cfg) return fallo(cfg.error());
  Precuenta p{.pedido_id = std::move(pedidoId),
              .lineas = std::move(lineas),
              .total = total,
              .cliente = std::move(nombreCuenta),
              .mesero = std::move(mesero),
              .cajero = std::move(cajero),
              .tasa = tasa,
              .extras = {}};
  const auto imprimir = serviciosPos(app).ImprimirPrecuentaRaw;
  return imprimir(app, std::move(p), *cfg);
}

Resultado<void> ImprimirRecibo(App& app, std::string pedidoId, std::string cliente, std::string documento,
                               std::string telefono, std::string mesero, std::string cajero,
                               std::vector<ItemCarrito> lineas, double total, double tasa, double propina,
                               std::vector<Pago> pagos) {
  auto cfg = GetConfig(app);
  if (!cfg) return fallo(cfg.error());
  // The rate is settled here, before printing, so the record already carries the final one.
  Recibo r{.pedido_id = std::move(pedidoId),
           .lineas = std::move(lineas),
           .total = total,
           .cliente = std::move(cliente),
           .documento = std::move(documento),
           .telefono = std::move(telefono),
           .mesero = std::move(mesero),
           .cajero = std::move(cajero),
           .tasa = tasaRecibo(tasa, cfg->tasa_bcv_nube, cfg->puntos_ajuste),
           .propina = propina,
           .pagos = std::move(pagos)};
  const auto imprimir = serviciosPos(app).ImprimirReciboRaw;
  return imprimir(app, r, *cfg);
}

Resultado<void> AbrirCajonMonedero(App& app) {
  auto cfg = GetConfig(app);
  // A missing printer is normal for a till without a drawer pulse, so a sale's flow gets success,
  // not an error.
  if (!cfg || cfg->impresora_recibo.empty()) return {};
  const auto imprimir = serviciosPos(app).ImprimirRaw;
  return imprimir(app, cfg->impresora_recibo, kPulsoCajon);
}

}  // namespace tarvo::pos
