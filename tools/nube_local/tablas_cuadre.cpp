/*
 * Registers `caja_drafts` keyed by `sede_id`, so a branch keeps one draft.
 */
#include "tools/nube_local/tablas_cuadre.h"

namespace tarvo::nube_local {

void crearTablasCuadre(NubeLocal& nube) { nube.crearTabla("caja_drafts", {"sede_id"}); }

}  // namespace tarvo::nube_local
