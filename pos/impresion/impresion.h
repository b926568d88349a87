#pragma once
// The counter's print requests: a pre-bill, a sale's receipt and the cash
// drawer. They load the settings, settle the rate and hand the rest to
// printing through its slots.
#include <string>
#include <vector>

#include "platform/resultado.h"
#include "pos/registros/item_carrito.h"

namespace tarvo {
class App;
}

namespace tarvo::pos {

// The receipt's rate: a received rate of 1 or less becomes the official
// rate plus the points when that sum is above 1; otherwise it stays as
// received, even 0.
double tasaRecibo(double recibida, double tasaBcvNube, double puntosAjuste);

// The rate goes on as received.
Resultado<void> ImprimirPrecuenta(App& app, std::string pedidoId, std::string nombreCuenta, std::string mesero,
                                  std::string cajero, std::vector<ItemCarrito> lineas, double total, double tasa);

// `pedidoId` is the sale's id, or its document number for a reprint.
Resultado<void> ImprimirRecibo(App& app, std::string pedidoId, std::string cliente, std::string documento,
                               std::string telefono, std::string mesero, std::string cajero,
                               std::vector<ItemCarrito> lineas, double total, double tasa, double propina,
                               std::vector<Pago> pagos);

// The drawer pulse to the receipt printer. Without one, or without the
// settings, nothing is sent and it is no error.
Resultado<void> AbrirCajonMonedero(App& app);

}  // namespace tarvo::pos
