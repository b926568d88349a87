#include "tools/nube_local/rpc_anulacion.h"

#include <algorithm>

#include "tools/nube_local/marca.h"

namespace tarvo::nube_local {

void registrarRpcAnulacion(NubeLocal& nube) {
  nube.registrarRpc("anular_venta_pos_cloud", [&nube](const Json& p, const Solicitud&) {
    if (!p.is_object()) return RespuestaRpc{400, Json{{"message", "parámetros inválidos"}}};
    const std::string idPos = p.value("p_id_pos", "");
    const std::string ahora = ahoraUTC();
    // The same void may arrive twice (at once and from the outbox): one row
    // per sale, counting the calls.
    nube.editar({"anulaciones_venta", "ventas_facturas"}, [&](std::vector<std::vector<Json>*>& t) {
      auto& filas = *t[0];
      auto it = std::find_if(filas.begin(), filas.end(), [&](const Json& f) { return f.value("id", "") == idPos; });
      if (it == filas.end()) {
        Json fila = p;
        fila["id"] = idPos;
        fila["veces"] = 1;
        filas.push_back(std::move(fila));
      } else {
        (*it)["veces"] = it->value("veces", 1) + 1;
      }
      // A repeat still voids an invoice that arrived after the first call
      // (the void sent at once can overtake its sale); one already inactive
      // keeps its stamp.
      for (auto& f : *t[1])
        if (f.value("id_pos", "") == idPos && !idPos.empty() && f.value("estado_activo", true)) {
          f["estado_activo"] = false;
          f["updated_at"] = ahora;
        }
    });
    return RespuestaRpc{200, Json{{"ok", true}}};
  });
}

}  // namespace tarvo::nube_local
