#pragma once
// The tips report as the page asks for it.
#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "closing/propinas/reporte.h"
#include "platform/resultado.h"

namespace tarvo {
class App;
}

namespace tarvo::closing {

// The signed-in cashier's id and name (both trimmed; the name "" when the
// id is not in Usuarios).
std::pair<std::string, std::string> resolverUsuarioActivoPropinas(App& app);

// "" or YYYY-MM-DD; anything else is refused before any query.
Resultado<std::string> leerFechaPropinas(const std::string& fecha);

// modo "sede" (any case, blanks around) reads the branch from the cloud and
// falls back to this till's sales with a warning; anything else, this till.
Resultado<ReportePropinasPOS> ObtenerPropinasCaja(App& app, const std::string& modo, const std::string& desde,
                                                  const std::string& hasta);

}  // namespace tarvo::closing
