#pragma once
#include "core/app/subsistema.h"

namespace tarvo {

// Settings, sign-in, setup, backups, self-update and the cloud session.
const Subsistema& subsistemaCore();

}  // namespace tarvo
