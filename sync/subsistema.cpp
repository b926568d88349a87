#include "sync/subsistema.h"

#include "sync/operaciones.h"

namespace tarvo {

namespace {

constexpr Subsistema kSync{"sync", &registrarOperacionesSync, nullptr};

}  // namespace

const Subsistema& subsistemaSync() { return kSync; }

}  // namespace tarvo
