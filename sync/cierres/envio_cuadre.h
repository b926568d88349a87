#pragma once
// The shift-closing sender: one queued CuadreDetallado becomes the cloud's
// closing row, its counted lines and the link of the shift's sales. It keeps
// no state: a closing stored by an earlier attempt is met as a duplicate,
// found again, and its lines are posted only when the cloud has none.
#include <chrono>
#include <string>

#include "platform/http/cliente.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::cierres {

// `token` takes a renewed session. `ahora` dates a closing that has no date.
Resultado<void> enviarCuadreRPC(App& app, http::Cliente& cliente, const std::string& url, const std::string& clave,
                                std::string& token, const std::string& payload,
                                std::chrono::system_clock::time_point ahora = std::chrono::system_clock::now());

}  // namespace tarvo::sync::cierres
