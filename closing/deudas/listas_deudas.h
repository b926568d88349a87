#pragma once
// The receivables lists the page reads: the branch's debtors, one
// customer's debts with their products, and every open debt. Each answers
// from the local mirror at once; the two lists first start the branch's
// refresh in the background. None reports an error.
#include <nlohmann/json.hpp>

#include <string>

#include "platform/puente/operaciones.h"

namespace tarvo {
class App;
}

namespace tarvo::closing::deudas {

// One entry per customer (its id, else "LOCAL_" and the upper-cased name),
// largest debt first; written as text.
puente::TextoJson ObtenerClientesConDeudaSede(App& app);

// The debts behind a debtor's key ("ALL" or "" every one, "SIN_CLIENTE",
// "LOCAL_…", "EVENTUAL_…", else a customer id, for which the cloud's own
// list comes first, as "nube" entries); written as text.
puente::TextoJson ObtenerDetalleDeudaClienteSede(App& app, const std::string& clave, const std::string& nombre);

// The same debts from this till's mirror alone, asking the cloud nothing:
// what a screen shows at once while the cloud's list is on its way.
nlohmann::json ObtenerDeudasLocalesCliente(App& app, const std::string& clave);

nlohmann::json ObtenerCuentasPorCobrar(App& app);

}  // namespace tarvo::closing::deudas
