// Placeholder until the launcher file lands: no database path of its own.
#include "core/lanzador/config_launcher.h"

namespace tarvo {

std::string leerRutaDBLauncher() { return {}; }

}  // namespace tarvo
