#pragma once
// The branch restriction of order and payment queries: a branch-linked
// terminal counts its branch's rows and the rows of no branch. "sede-default"
// is an ordinary branch here; only an empty branch or "sede-local" is
// unrestricted.
#include <string_view>

#include "pos/metodos_pago/filtro_sede.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

using ClausulaSede = pos::FiltroSede;

// `alias` is the orders table's alias in the caller's statement, or "".
ClausulaSede clausulaSede(std::string_view sedeId, std::string_view alias);
// With the settings' branch; unreadable settings give no clause.
ClausulaSede clausulaSedePedidos(App& app, std::string_view alias);

}  // namespace tarvo::closing
