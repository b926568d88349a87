#pragma once
#include "core/app/subsistema.h"

namespace tarvo {

// The counter: catalogue, customers, rate, sale, payments, refunds, history.
const Subsistema& subsistemaPos();

}  // namespace tarvo
