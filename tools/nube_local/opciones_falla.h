#pragma once
// The stand-in's fault options, from the tool's command line (--falla) and
// from TARVO_NUBE_FALLAS (entries separated by ";"): "METODO /ruta=CLASE"
// with an optional "xVECES", CLASE a status (100-599), `corte` (dropped
// before the route runs), `tragar` (the route runs, then the connection
// drops with no byte) or `reusada` (as `tragar`, only for a request on a
// reused keep-alive connection).
#include <string>
#include <string_view>
#include <vector>

#include "platform/resultado.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

struct FallaDeRuta {
  std::string metodo, ruta;
  Falla falla;
};

// One entry; the error names it.
Resultado<FallaDeRuta> leerFalla(std::string_view entrada);
// Every entry of the variable, blanks around them and empty ones skipped;
// the first bad one fails the whole list.
Resultado<std::vector<FallaDeRuta>> leerFallasEntorno(std::string_view valor);

}  // namespace tarvo::nube_local
