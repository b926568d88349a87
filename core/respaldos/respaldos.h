#pragma once
#include <string>

#include "platform/resultado.h"

namespace tarvo {

class App;

// Each does something only when automatic backups and its moment are on.
Resultado<std::string> BackupDatabaseAlInicio(App& app);
Resultado<std::string> BackupDatabaseAlCerrar(App& app);

}  // namespace tarvo
