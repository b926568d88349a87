#pragma once
// The receipt of a debt payment, single or spread: a one-line sale handed
// to the sale receipt's printer, which brings the shop's header, the
// customer block, the totals in the configured currencies and the payment.
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::closing::deudas {

// Amounts in dollars, the rate in bolívares per dollar. Fails before
// printing when no printer is named anywhere.
Resultado<void> ImprimirComprobanteAbono(App& app, std::string documento, std::string nombre, std::string cedula,
                                         std::string telefono, std::string cajero, double saldoAnterior,
                                         double aplicado, double nuevoSaldo, double vuelto, std::string metodo,
                                         std::string referencia, double tasa);

}  // namespace tarvo::closing::deudas
