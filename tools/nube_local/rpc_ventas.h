#pragma once
// The cloud's sale function, `upsert_venta_pos`: one invoice per local
// order (`factura.id_pos`) within the branch's company, its lines and
// payments replaced as a whole by every repeat, so a sale sent twice, or
// rebuilt with new line ids, is still one sale. Beside it
// `pos_obtener_ids_ventas_facturas`, the sale ids a branch holds.
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void registrarRpcVentas(NubeLocal& nube);

}  // namespace tarvo::nube_local
