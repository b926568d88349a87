#pragma once
// Debt payments at the till: against one debt, spread over a customer's
// debts oldest first, or a debt paid in full in cash. Each payment lowers
// its balance and queues its outbox row in one transaction; the immediate
// send, the drawer and the receipt follow as tasks of the App.
#include <nlohmann/json.hpp>

#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::closing::deudas {

// `deuda` is the debt's id, its order's id or its cloud invoice's id.
Resultado<nlohmann::json> RegistrarPagoDeuda(App& app, const std::string& deuda, double monto, std::string metodo,
                                             std::string referencia, bool imprimir);

// `clave` and `nombre` are a debtor entry's. One receipt for the whole payment.
Resultado<nlohmann::json> RegistrarAbonoGlobalSede(App& app, const std::string& clave, const std::string& nombre,
                                                   double monto, std::string metodo, std::string referencia,
                                                   bool imprimir);

// The whole balance of the debt (by id or order id) in "Efectivo USD".
Resultado<void> MarcarCuentaPagada(App& app, const std::string& id);

}  // namespace tarvo::closing::deudas
