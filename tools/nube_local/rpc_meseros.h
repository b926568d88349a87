#pragma once
// The cloud functions a till calls for the waiters' requests:
// `pos_obtener_comandas_pendientes` (the 'pendiente' rows of
// `comandas_mesero` of the branch addressed to its code, oldest first; a code
// that is not the one on the branch's `sedes` row gets []) and
// `pos_marcar_comanda_recibida` (sets 'recibido' and `processed_at`).
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void registrarRpcMeseros(NubeLocal& nube);

}  // namespace tarvo::nube_local
