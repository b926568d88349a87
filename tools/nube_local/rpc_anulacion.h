#pragma once
// The cloud's void of a terminal's sale, `anular_venta_pos_cloud`: the
// stand-in keeps every call it receives as a row of `anulaciones_venta`
// (the call's parameters), so a demo or a test can see the void arrive.
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void registrarRpcAnulacion(NubeLocal& nube);

}  // namespace tarvo::nube_local
