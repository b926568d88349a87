#include "tools/nube_local/tablas_mesero.h"

namespace tarvo::nube_local {

void crearTablasMesero(NubeLocal& nube) {
  nube.crearTabla("pos_cuentas_abiertas", {"id"});
  nube.crearTabla("delivery_asignaciones_preventivas", {"id_pos"});
  nube.crearTabla("comandas_mesero", {"id"});
}

}  // namespace tarvo::nube_local
