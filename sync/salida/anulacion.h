#pragma once
// The void senders: the queued call of the cloud's void function, and the
// older rows that queued a void as an update of the invoice.
#include <string>

#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::salida {

// Sends the body unchanged. A void the cloud already applied comes back as
// success: the till also sends it at once.
Resultado<void> enviarAnularVentaRPC(App& app, http::Cliente& cliente, const std::string& url,
                                     const std::string& clave, std::string& token, const std::string& cuerpo);

// The sale's id after "id_pos.eq." (else "id.eq.") of the entity makes a
// void call with a reduced body; without one the row is a plain PATCH of
// its filter (notes and payment corrections always are).
Resultado<void> enviarAnulacionLegacyRPC(App& app, http::Cliente& cliente, const std::string& url,
                                         const std::string& clave, std::string& token, const std::string& entidad,
                                         const std::string& payload);

// The id the legacy form names, or "".
std::string ventaDeEntidadLegacy(const std::string& entidad);

}  // namespace tarvo::sync::salida
