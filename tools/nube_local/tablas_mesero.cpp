#include "tools/nube_local/tablas_mesero.h"

namespace tarvo::nube_local {

void crearTablasMesero(NubeLocal& nube) {
  nube.crearTabla("pos_cuentas_abiertas", {"id"});
  // Its key is an id the database draws: a POST without one is a new row.
  nube.crearTabla("delivery_asignaciones_preventivas", {"id"});
  nube.crearTabla("comandas_mesero", {"id"});
}

}  // namespace tarvo::nube_local
