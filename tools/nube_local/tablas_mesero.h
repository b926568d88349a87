#pragma once
// The cloud tables the waiters' devices share with the till: the live open
// accounts (by id), the delivery side's preventive assignments (by id_pos)
// and the waiters' requests (by id).
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void crearTablasMesero(NubeLocal& nube);

}  // namespace tarvo::nube_local
