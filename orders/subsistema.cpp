#include "orders/subsistema.h"

#include "orders/operaciones.h"

namespace tarvo {

namespace {

constexpr Subsistema kOrders{"orders", &registrarOperacionesOrders, nullptr};

}  // namespace

const Subsistema& subsistemaOrders() { return kOrders; }

}  // namespace tarvo
