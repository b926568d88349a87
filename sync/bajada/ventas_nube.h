#pragma once
// The sales the cloud voided or changed since the watermark, brought into
// the local orders after the pull's catalogue: a void marks the order
// voided; a change overwrites its amounts, payments and lines, or adds the
// sale as one of the system user when the till never had it, on the sale's
// own date. What the till knows better stays: its own voids, its lines' and
// payments' ids, its payments' stamps, origins and closings, and the debt
// payments made here.
#include <string>

#include "platform/http/cliente.h"
#include "sync/bajada/servicios_bajada.h"

namespace tarvo {
class App;
}

namespace tarvo::sync::bajada {

// `marca` arrives escaped; empty on a full pull (the newest 100 voided and 50 changed).
VentasNubeAplicadas reflejarVentasNube(App& app, http::Cliente& cliente, std::string& token,
                                       const std::string& empresaId, const std::string& sedeId,
                                       const std::string& marca);

}  // namespace tarvo::sync::bajada
