#include "pos/subsistema.h"

#include "pos/operaciones.h"

namespace tarvo {

namespace {

constexpr Subsistema kPos{"pos", &registrarOperacionesPos, nullptr};

}  // namespace

const Subsistema& subsistemaPos() { return kPos; }

}  // namespace tarvo
