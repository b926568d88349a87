#include "printing/subsistema.h"

#include "printing/operaciones.h"

namespace tarvo {

namespace {

constexpr Subsistema kPrinting{"printing", &registrarOperacionesPrinting, nullptr};

}  // namespace

const Subsistema& subsistemaPrinting() { return kPrinting; }

}  // namespace tarvo
