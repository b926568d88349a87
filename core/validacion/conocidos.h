#pragma once
// What an operation names (an order, a customer, the branch, a user) must be
// something the till holds before anything is written or queued for it.
#include <string>
#include <string_view>

#include "platform/resultado.h"

namespace tarvo {

class App;

// A non-empty id of a sane length (validarId) with a row under `sqlExiste`
// (one ? for the id); otherwise `queEs` ("pedido", "cliente") is named as
// unknown. A database that cannot answer is its own error.
Resultado<void> exigirExistente(App& app, std::string_view sqlExiste, std::string_view queEs, const std::string& id);

// A real branch, not the marks of a till not linked yet.
bool esSedeVinculada(std::string_view sede);

// A branch id, and the till's own branch once it is linked to one.
Resultado<void> exigirSedePropia(App& app, const std::string& sede);

// The signed-in user by id or by name, or the default cashier `porDefecto`.
Resultado<void> exigirUsuario(App& app, const std::string& usuario, std::string_view porDefecto);

}  // namespace tarvo
