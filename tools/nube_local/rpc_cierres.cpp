/*
 * Registers a function that writes a closing's id on one branch's invoices of one date, all in a
 * single table edit, and answers how many rows it wrote.
 */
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
    nube.editarTablas({"ventas_facturas"}, [&](std::vector<Tabla*>& t) {
      auto& facturas = *t[0];
      // Candidates are narrowed by branch, then the branch is checked again on the row itself. A
      // sale time is matched by its first ten characters, the YYYY-MM-DD part, so its hour does
      // not matter.
      for (auto k : facturas.candidatas({"sede_id"}, {Json(sede)}))
        if (campoTexto(facturas.fila(k), "sede_id") == sede && campoTexto(facturas.fila(k), "fecha_venta").substr(0, 10) == fecha) {
          Json f = facturas.fila(k);
          f["cierre_id"] = cierre;
          facturas.cambiar(k, std::move(f));
          ++vinculadas;
        }
    });
    return RespuestaRpc{200, Json{{"ok", true}, {"vinculadas", vinculadas}}};
  });
}

}  // namespace tarvo::nube_local
