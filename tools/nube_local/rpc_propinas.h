#pragma once
// The cloud's tips read of a branch, `pos_obtener_propinas_sede`: the
// branch's active tipped invoices (total not below 0) with their payments,
// newest first, a page at a time between two instants. The terminal's
// session must be live (`p_master_key`).
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void registrarRpcPropinas(NubeLocal& nube);

}  // namespace tarvo::nube_local
