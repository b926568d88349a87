#pragma once
// The refresh of the whole branch's mirror from the cloud's pending credit
// invoices. Started in the background by the receivables lists and run by a
// full inward pull.
#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::closing::deudas {

// The number of invoices mirrored. Nothing for an unlinked terminal or
// without a token. A failed read changes nothing but the closing of debts
// from before the cut-over; the debts that left the cloud are settled only
// after every page was read.
Resultado<int> sincronizarDeudasNubeSede(App& app, const std::string& sede, const std::string& token);

}  // namespace tarvo::closing::deudas
