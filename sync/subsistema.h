#pragma once
#include "core/app/subsistema.h"

namespace tarvo {

// The cloud synchronisation: the inward pull of the company, for now.
const Subsistema& subsistemaSync();

}  // namespace tarvo
