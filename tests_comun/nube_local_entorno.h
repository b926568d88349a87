#pragma once
// The cloud stand-in of a fixture whose App calls it. Inherited ahead of
// EntornoApp, it is made before the App and goes after it, once the App's
// tasks have stopped calling it.
#include "tools/nube_local/nube_local.h"

namespace tarvo::pruebas {

struct ConNubeLocal {
  nube_local::NubeLocal nube;
};

}  // namespace tarvo::pruebas
