// Placeholder until backups land: automatic backups are off.
#include "core/respaldos/respaldos.h"

namespace tarvo {

Resultado<std::string> BackupDatabaseAlInicio(App&) { return std::string(); }
Resultado<std::string> BackupDatabaseAlCerrar(App&) { return std::string(); }

}  // namespace tarvo
