#pragma once
// The request shape every cloud call shares, and "renew and retry once".
#include <functional>
#include <string>
#include <string_view>

#include "core/nube/destino.h"
#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo::nube {

// Which statuses make a caller renew the session. Company resolution and
// the tips reads renew on 401 only; most others on 401 and 403.
enum class Renueva { Nunca, Solo401, En401y403 };

bool debeRenovar(Renueva politica, int estado);

// The password grant of the cloud's authentication service, with the e-mail
// and password as given.
http::Peticion peticionGrantPassword(const DestinoNube& d, const std::string& email, const std::string& password);

// apikey always; Authorization "Bearer <bearer>" when `bearer` is not empty
// (the sign-in requests send none); Content-Type for a JSON body; Prefer
// only when the caller names it.
http::Cabeceras cabecerasNube(const DestinoNube& d, std::string_view bearer, bool cuerpoJson = false,
                              std::string_view prefer = {});

// Renews the session; an error or an empty token count alike as failure.
using Renovar = std::function<Resultado<std::string>()>;

// Sends `construir(token)`. When the answer's status calls for it, renews
// once: with a new token, `token` takes it at once and the same request is
// sent once more, whose answer (if it arrives) replaces the first. A failed
// renewal, or a repeat that cannot be sent, leaves the first answer. A
// transport failure of the first send is returned as is.
Resultado<http::Respuesta> enviarRenovando(http::Cliente& cliente,
                                           const std::function<http::Peticion(const std::string& token)>& construir,
                                           std::string& token, Renueva politica, const Renovar& renovar,
                                           const std::function<void(int estado)>& antesDeRenovar = {});

}  // namespace tarvo::nube
