// Placeholder until the self-update lands: never reports an update.
#include "core/actualizacion/actualizacion.h"

namespace tarvo {

UpdateCheckResult CheckForUpdates(App&) { return {}; }

}  // namespace tarvo
