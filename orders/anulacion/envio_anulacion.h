#pragma once
// The void told to the cloud at once; the queued RPC row repeats it.
#include <nlohmann/json.hpp>

#include <string>

#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::orders {

// The body of the cloud's void RPC, queued and sent alike.
nlohmann::ordered_json anulacionPayload(const std::string& pedidoId, const std::string& detalle,
                                        const std::string& cajero, const std::string& gerente,
                                        const std::string& sede, const std::string& motivo);

// POSTs the payload (5 s); the answer's status is not examined.
Resultado<void> enviarAnulacionEnVivo(App& app, const std::string& pedidoId, const std::string& detalle,
                                      const std::string& cajero, const std::string& gerente, const std::string& sede,
                                      const std::string& motivo);

}  // namespace tarvo::orders
