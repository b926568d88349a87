#include "tools/nube_local/rpc_cierres.h"

#include "tools/nube_local/campo_texto.h"

namespace tarvo::nube_local {

void registrarRpcCierres(NubeLocal& nube) {
  // Sets `cierre_id` on the branch's invoices whose sale falls on that date;
  // a repeat sets the same values.
  nube.registrarRpc("vincular_ventas_cierre", [&nube](const Json& p, const Solicitud&) {
    if (!p.is_object()) return RespuestaRpc{400, Json{{"message", "parámetros inválidos"}}};
    const std::string cierre = campoTexto(p, "p_cierre_id");
    const std::string sede = campoTexto(p, "p_sede_id");
    const std::string fecha = campoTexto(p, "p_fecha_cierre");
    int vinculadas = 0;
    nube.editar({"ventas_facturas"}, [&](std::vector<std::vector<Json>*>& t) {
      for (auto& f : *t[0])
        if (campoTexto(f, "sede_id") == sede && campoTexto(f, "fecha_venta").substr(0, 10) == fecha) {
          f["cierre_id"] = cierre;
          ++vinculadas;
        }
    });
    return RespuestaRpc{200, Json{{"ok", true}, {"vinculadas", vinculadas}}};
  });
}

}  // namespace tarvo::nube_local
