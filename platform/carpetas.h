#pragma once
// Known folders of the Linux desktop, standing in for the Windows ones.
#include <optional>
#include <string>

namespace tarvo {

// $XDG_CONFIG_HOME, else ~/.config; none when neither can be determined.
std::optional<std::string> carpetaConfiguracionUsuario();

// Absolute path of the running executable (from /proc/self/exe).
std::optional<std::string> rutaEjecutable();

// $TMPDIR, else /tmp.
std::string carpetaTemporal();

// Creates `ruta` and its parents with `modo`; true when it exists afterwards.
bool crearCarpetas(const std::string& ruta, unsigned modo = 0755);

}  // namespace tarvo
