// Placeholder until the settings row lands: empty settings, no instance id.
#include "core/configuracion/config_local.h"

namespace tarvo {

Resultado<ConfigLocal> GetConfig(App&) { return ConfigLocal{}; }
Resultado<std::string> AsegurarPosInstanceID(App&) { return std::string(); }

}  // namespace tarvo
