#pragma once
// What the sale and void senders share: a function call that renews the
// session once on 401, 403 or the cloud's marker of a dead session (even in
// a 200), repeating with the renewed token or, failing that, the
// publishable key; and the reading of the function's "ok" in its answer.
#include <functional>
#include <optional>
#include <string>

#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::salida {

inline constexpr const char* kMarcaSesionMuerta = "usuario_no_encontrado_o_inactivo_jwt_invalido";

// `construir(token)` is the request with that token as bearer (and wherever
// else the body carries it). After a renewal `token` is the second
// request's. A transport failure of the first send comes back as is; of
// the second, the first answer stands.
Resultado<http::Respuesta> llamarRenovando(App& app, http::Cliente& cliente, const std::string& clave,
                                           const std::function<http::Peticion(const std::string&)>& construir,
                                           std::string& token);

// When the answer is a JSON object whose `campo` is the boolean false: its
// "error" member as %v prints it ("<nil>" when absent or null).
std::optional<std::string> rechazoRpc(const std::string& cuerpo, const char* campo);

}  // namespace tarvo::sync::salida
