#pragma once
// The sale sender: one call of the cloud's sale function per finished sale
// or refund, then the payments' details the function does not fill.
#include <string>

#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::salida {

// The payload is the sale document as queued; the sender adds only
// "master_key", the bearer of each request.
Resultado<void> enviarViaRPC(App& app, http::Cliente& cliente, const std::string& url, const std::string& clave,
                             std::string& token, const std::string& payload);

}  // namespace tarvo::sync::salida
