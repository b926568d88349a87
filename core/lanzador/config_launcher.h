#pragma once
#include <string>

namespace tarvo {

// `db_path` of config_launcher.json beside the executable; empty when none.
std::string leerRutaDBLauncher();

}  // namespace tarvo
