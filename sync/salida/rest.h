#pragma once
// The plain REST write of every outbox row without a sender of its own: an
// upsert, a filtered update or a filtered delete of one cloud table.
#include <cstdint>
#include <string>

#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::salida {

// The method and the address after "/rest/v1/" for an operation and entity.
struct LineaRest {
  std::string metodo;
  std::string ruta;
};
LineaRest lineaRest(const std::string& entidad, const std::string& operacion);

// Sends the payload unchanged as the body; renews the session once on 401 or
// 403 (the renewed token is left in `token`). "HTTP %d: %s" with the whole
// body for a refusal, the client's own text for a transport failure. The
// row's id and attempts do not change the request.
Resultado<void> enviarViaREST(App& app, http::Cliente& cliente, const std::string& url, const std::string& clave,
                              std::string& token, const std::string& id, const std::string& entidad,
                              const std::string& operacion, const std::string& payload, int64_t intentos);

}  // namespace tarvo::sync::salida
