#pragma once
// Faults given on the tool's command line (--falla) or in TARVO_NUBE_FALLAS
// (entries separated by ";"): "METODO /ruta=CLASE[xVECES]", where CLASE is
// a status (503), `corte` (dropped before the route runs) or `tragar` (the
// route runs, the answer is lost). Without xVECES the fault lasts.
#include <string>
#include <string_view>
#include <vector>

#include "platform/resultado.h"
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

struct FallaRuta {
  std::string metodo;
  std::string ruta;
  Falla falla;
};

// All or nothing: an entry that does not parse fails the whole text, named.
Resultado<std::vector<FallaRuta>> leerFallas(std::string_view texto);

}  // namespace tarvo::nube_local
