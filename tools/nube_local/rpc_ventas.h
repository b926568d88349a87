#pragma once
// The cloud's sale function, `upsert_venta_pos`: one invoice per local
// order (`factura.id_pos`) within the branch's company; its lines and
// payments are upserted by their own `id_pos`, so the same document sent
// twice is still one sale, while a document rebuilt with new ids adds rows
// (as a table keyed on them would) and a debt payment is never erased. The
// credit block is kept on the invoice; a new invoice owes its
// `monto_adeudado` (`saldo_pendiente`, `estado_pago` 2, else 0 and 1), and
// a repeat leaves the balance the debt payments have moved. Beside it
// `pos_obtener_ids_ventas_facturas`, the sale ids a branch holds.
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void registrarRpcVentas(NubeLocal& nube);

}  // namespace tarvo::nube_local
