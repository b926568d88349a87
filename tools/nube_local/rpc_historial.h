#pragma once
// The two cloud functions of the sales history, over the stand-in's own
// tables, so that the demo's history can search and show a sale's lines:
// `buscar_historial_ventas_ids` (the ids of the branch's sales whose
// customer, order, document or id holds the text, any case) and
// `pos_obtener_detalles_venta` (a sale's lines with their product names).
#include "tools/nube_local/nube_local.h"

namespace tarvo::nube_local {

void registrarRpcHistorial(NubeLocal& nube);

}  // namespace tarvo::nube_local
