#pragma once
#include "core/app/subsistema.h"

namespace tarvo {

// The cloud synchronisation: the inward pull of the company, its driver and
// its worker.
const Subsistema& subsistemaSync();

}  // namespace tarvo
