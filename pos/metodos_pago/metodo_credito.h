#pragma once
#include <string_view>

namespace tarvo::pos {

// Is this payment method a debt rather than money received? The name,
// lower-cased by Unicode rules ("CRÉDITO" -> "crédito"), holds "credit",
// "crédit" or "fiado". So "Tarjeta de Crédito" counts too: the system's own
// rule, which the checkout page applies as well.
bool esMetodoCredito(std::string_view nombre);

}  // namespace tarvo::pos
