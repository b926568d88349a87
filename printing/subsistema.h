#pragma once
#include "core/app/subsistema.h"

namespace tarvo {

// Tickets: printer settings, the ESC/POS byte layer and the raw sender.
const Subsistema& subsistemaPrinting();

}  // namespace tarvo
