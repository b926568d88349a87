/*
 * Builds the body of the void RPC and posts it straight to the cloud. AnularComanda uses the same
 * builder for the row it queues, so both ways carry the same fields, and it calls the live send
 * from a task so that the till does not wait for the network.
 */
#include "orders/anulacion/envio_anulacion.h"

#include <chrono>

#include "core/configuracion/credenciales_nube.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "platform/http/cliente.h"

namespace tarvo::orders {

nlohmann::ordered_json anulacionPayload(const std::string& pedidoId, const std::string& detalle,
                                        const std::string& cajero, const std::string& gerente,
                                        const std::string& sede, const std::string& motivo) {
  // The keys are the argument names of the RPC: renaming one changes the queued and the live call
  // together.
  return {{"p_id_pos", pedidoId}, {"p_motivo", motivo}, {"p_cajero", cajero},
          {"p_gerente", gerente}, {"p_sede_id", sede},  {"p_detalle", detalle}};
}

Resultado<void> enviarAnulacionEnVivo(App& app, const std::string& pedidoId, const std::string& detalle,
                                      const std::string& cajero, const std::string& gerente, const std::string& sede,
                                      const std::string& motivo) {
  const auto destino = nube::destinoDe(app);
  if (!destino.configurado()) return fallo(nube::errorNubeNoConfigurada());
  // An empty master key is no error: the destination's own clave then takes its place in the
  // headers.
  const std::string token = GetMasterKey(app);
  http::Cliente cliente(std::chrono::seconds(5));
  auto r = cliente.post(destino.url + "/rest/v1/rpc/anular_venta_pos_cloud",
                        nube::cabecerasNube(destino, token.empty() ? destino.clave : token, true),
                        anulacionPayload(pedidoId, detalle, cajero, gerente, sede, motivo).dump());
  if (!r) return fallo(r.error());
  return {};
}

}  // namespace tarvo::orders
