#pragma once
// The till's own waiters: Usuarios rows of role 'mesero', listed with every
// waiter name an order already carries, so tables and tips can be assigned
// to waiters who have no device.
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// Waiters and sellers of Usuarios united (exactly) with the orders' waiter
// names, sorted without regard to ASCII case; never null.
Resultado<std::vector<std::string>> ObtenerMeseros(App& app);

// The id of the user of that name (trimmed, ASCII case folded), made a
// waiter unless it is a cashier or a manager; else a new "mesero-local-" row.
Resultado<std::string> CrearMesero(App& app, const std::string& nombre);

// Removes only role 'mesero' rows of that name; a blank name does nothing.
Resultado<void> EliminarMesero(App& app, const std::string& nombre);

// Roles a new-waiter dialog must not turn into 'mesero': the cashier and
// every manager role, whatever case the cloud wrote them in.
bool rolConservaMesero(const std::string& rol);

}  // namespace tarvo::orders
