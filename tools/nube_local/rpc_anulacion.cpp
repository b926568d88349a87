#include "tools/nube_local/rpc_anulacion.h"

#include <optional>

#include "tools/nube_local/marca.h"

namespace tarvo::nube_local {

void registrarRpcAnulacion(NubeLocal& nube) {
  nube.registrarRpc("anular_venta_pos_cloud", [&nube](const Json& p, const Solicitud&) {
    if (!p.is_object()) return RespuestaRpc{400, Json{{"message", "parámetros inválidos"}}};
    const std::string idPos = p.value("p_id_pos", "");
    const std::string ahora = ahoraUTC();
    // The same void may arrive twice (at once and from the outbox): one row
    // per sale, counting the calls.
    nube.editarTablas({"anulaciones_venta", "ventas_facturas"}, [&](std::vector<Tabla*>& t) {
      auto& anulaciones = *t[0];
      std::optional<std::size_t> pos;
      for (auto k : anulaciones.candidatas({"id"}, {Json(idPos)}))
        if (anulaciones.fila(k).value("id", "") == idPos) pos = k;
      if (!pos) {
        Json fila = p;
        fila["id"] = idPos;
        fila["veces"] = 1;
        anulaciones.agregar(std::move(fila));
      } else {
        Json fila = anulaciones.fila(*pos);
        fila["veces"] = fila.value("veces", 1) + 1;
        anulaciones.cambiar(*pos, std::move(fila));
      }
      // A repeat still voids an invoice that arrived after the first call
      // (the void sent at once can overtake its sale); one already inactive
      // keeps its stamp.
      if (idPos.empty()) return;
      auto& facturas = *t[1];
      for (auto k : facturas.candidatas({"id_pos"}, {Json(idPos)}))
        if (facturas.fila(k).value("id_pos", "") == idPos && facturas.fila(k).value("estado_activo", true)) {
          Json f = facturas.fila(k);
          f["estado_activo"] = false;
          f["updated_at"] = ahora;
          facturas.cambiar(k, std::move(f));
        }
    });
    return RespuestaRpc{200, Json{{"ok", true}}};
  });
}

}  // namespace tarvo::nube_local
