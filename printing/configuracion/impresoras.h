#pragma once
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {

class App;

// The spooler's printers, in its order. Never an error and never null: no
// spooler, or none installed, is an empty list.
Resultado<std::vector<std::string>> ObtenerImpresoras(App& app);

}  // namespace tarvo
