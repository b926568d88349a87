#pragma once
// Removal of an account's live row once it is sold or voided: its delivery
// data goes onto the cloud sale first, the row goes, and the table's
// received waiter requests are freed. Never fails towards its caller.
#include <string>
#include <vector>

namespace tarvo {
class App;
}

namespace tarvo::waiter {

// The names the waiters' devices may know the table by, in order and with
// repeats: each trimmed name, followed by its rest after a leading "mesa ".
std::vector<std::string> variantesMesa(const std::string& nombre, const std::string& mesaIdentificador,
                                       const std::string& nombreEventual);

void eliminarCuentaAbiertaEnVivo(App& app, const std::string& pedidoId, const std::string& nombreMesa);

}  // namespace tarvo::waiter
