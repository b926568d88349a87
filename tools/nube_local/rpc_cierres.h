#pragma once
// The cloud function that links a branch's sales of a date to a shift
// closing: `vincular_ventas_cierre`.
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void registrarRpcCierres(NubeLocal& nube);

}  // namespace tarvo::nube_local
