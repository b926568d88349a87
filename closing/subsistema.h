#pragma once
#include "core/app/subsistema.h"

namespace tarvo {

// Cash closing: the business date, the X and Z reports, the shift cash count,
// receivables with their payments, and tips.
const Subsistema& subsistemaClosing();

}  // namespace tarvo
