#pragma once
// The cloud's sale function, `upsert_venta_pos`: one invoice per local
// order (`factura.id_pos`) within the branch's company, its lines and
// payments replaced as a whole by every repeat (debt payments of the
// invoice too, as the cloud's function does), so a sale sent twice, or
// rebuilt with new line ids, is still one sale. The document's credit block
// is kept on the invoice and gives its balance: `saldo_pendiente` the
// `monto_adeudado` and `estado_pago` 2, else 0 and 1. Beside it
// `pos_obtener_ids_ventas_facturas`, the sale ids a branch holds.
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void registrarRpcVentas(NubeLocal& nube);

}  // namespace tarvo::nube_local
