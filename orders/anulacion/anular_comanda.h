#pragma once
// Voiding a whole order with a manager's PIN: the kitchen is told to stop,
// the order's lines, payments and receivables go, an audit record is kept and
// the cloud hears of it at once and again through the outbox.
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// `aprobacion` is the PIN, optionally followed by ":::" and the reason. The
// PIN is never logged nor part of an error.
Resultado<void> AnularComanda(App& app, std::string pedidoId, std::string usuario, std::string aprobacion);
Resultado<void> AnularMesa(App& app, std::string pedidoId, std::string aprobacion);

}  // namespace tarvo::orders
