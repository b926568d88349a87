#include "waiter/subsistema.h"

#include "waiter/operaciones.h"

namespace tarvo {

namespace {

constexpr Subsistema kWaiter{"waiter", &registrarOperacionesWaiter, nullptr};

}  // namespace

const Subsistema& subsistemaWaiter() { return kWaiter; }

}  // namespace tarvo
