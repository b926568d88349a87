#pragma once
#include "core/app/subsistema.h"

namespace tarvo {

// Open accounts, kitchen orders, print stations and display screens.
const Subsistema& subsistemaOrders();

}  // namespace tarvo
