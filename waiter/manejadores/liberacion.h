#pragma once
// A waiter releasing a table paid at the table: its account becomes a
// finished sale.
#include "waiter/recepcion/comanda_remota.h"

namespace tarvo {
class App;
}

namespace tarvo::waiter {

// The handler of "liberar_mesa": acknowledged whether or not an account was
// found or released; a failed release is logged, not tried again. The
// request's handled mark commits with the release.
void manejarLiberacion(App& app, const ComandaRemota& c);

}  // namespace tarvo::waiter
