#pragma once
#include "core/app/subsistema.h"

namespace tarvo {

// Waiter devices: the waiter module, the pairing code, waiter orders and the
// live mirror of open accounts.
const Subsistema& subsistemaWaiter();

}  // namespace tarvo
