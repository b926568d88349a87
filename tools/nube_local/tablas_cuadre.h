#pragma once
// The cloud tables the cash-count screen writes from the page: the count's
// draft of each branch (`caja_drafts`, one row per branch, by `sede_id`).
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void crearTablasCuadre(NubeLocal& nube);

}  // namespace tarvo::nube_local
