#include "closing/subsistema.h"

#include "closing/operaciones.h"

namespace tarvo {

namespace {

constexpr Subsistema kClosing{"closing", &registrarOperacionesClosing, nullptr};

}  // namespace

const Subsistema& subsistemaClosing() { return kClosing; }

}  // namespace tarvo
