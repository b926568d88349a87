#pragma once
// Hands a URL or a folder to the desktop (xdg-open), as an argument vector:
// nothing passes through a shell.
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {

Resultado<void> abrirConEscritorio(const std::string& destino);

// Starts `argv` detached (its own session), without waiting; argv[0] is looked up in PATH.
Resultado<void> lanzarProceso(const std::vector<std::string>& argv);

}  // namespace tarvo
