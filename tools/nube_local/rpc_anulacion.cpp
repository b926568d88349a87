#include "tools/nube_local/rpc_anulacion.h"

namespace tarvo::nube_local {

void registrarRpcAnulacion(NubeLocal& nube) {
  nube.registrarRpc("anular_venta_pos_cloud", [&nube](const Json& p, const Solicitud&) {
    if (!p.is_object()) return RespuestaRpc{400, Json{{"message", "parámetros inválidos"}}};
    Json fila = p;
    fila["id"] = p.value("p_id_pos", "");
    // The same void may arrive twice (at once and from the outbox): both are kept.
    nube.insertar("anulaciones_venta", fila);
    return RespuestaRpc{200, Json{{"ok", true}}};
  });
}

}  // namespace tarvo::nube_local
