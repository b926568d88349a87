#pragma once
// Hands a URL or a folder to the desktop (xdg-open), and starts programs
// that outlive the call, always as an argument vector: nothing passes
// through a shell.
#include <string>
#include <vector>

#include "platform/resultado.h"

namespace tarvo {

Resultado<void> abrirConEscritorio(const std::string& destino);

struct OpcionesLanzamiento {
  bool buscarEnPath = true;  // argv[0] without a "/" is looked up in PATH
  // stdin from /dev/null and none of our descriptors beyond stdout and stderr
  bool aislarDescriptores = false;
};

// Starts `argv` in a session of its own, without waiting for it. It is not
// our child: nothing of ours has to reap it. Fails when it cannot be run.
Resultado<void> lanzarProceso(const std::vector<std::string>& argv, OpcionesLanzamiento opciones = {});

}  // namespace tarvo
