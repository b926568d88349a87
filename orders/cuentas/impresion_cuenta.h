#pragma once
// Printing a stored account: all its lines again on the kitchen stations,
// or its pre-bill on the receipt printer. Nothing is stored.
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// Every line, sent or not, as a reprint; returns once the dispatch has.
Resultado<void> ReimprimirComandaMesa(App& app, const std::string& id);

// The stored total (or, when 0 or less, the lines net of their discounts),
// with the stored waiter and the cashier "Cajero".
Resultado<void> ImprimirPrecuentaMesa(App& app, const std::string& id);

}  // namespace tarvo::orders
