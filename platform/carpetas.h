#pragma once
// Known folders of the Linux desktop, standing in for the Windows ones.
#include <optional>
#include <string>

#include "platform/resultado.h"

namespace tarvo {

// $XDG_CONFIG_HOME, else ~/.config; none when neither can be determined.
std::optional<std::string> carpetaConfiguracionUsuario();

// Absolute path of the running executable (from /proc/self/exe).
std::optional<std::string> rutaEjecutable();

// $TMPDIR, else /tmp.
std::string carpetaTemporal();

// mkdir -p with `modo` for the folders it creates (existing ones are left
// as they are); the error carries the system's message.
Resultado<void> crearCarpetas(const std::string& ruta, unsigned modo = 0755);

}  // namespace tarvo
