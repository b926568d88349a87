/*
 * Sends sale voids to the cloud's void function. Newer rows bring their body ready made; older
 * ones name the sale inside the entity text, from which a body is built before taking the same
 * path. An entity that names no sale is sent as a plain REST update instead.
 */
#include "sync/salida/anulacion.h"

#include <nlohmann/json.hpp>

#include <fmt/core.h>

#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "sync/salida/rest.h"
#include "sync/salida/rpc.h"

namespace tarvo::sync::salida {

Resultado<void> enviarAnularVentaRPC(App& app, http::Cliente& cliente, const std::string& url,
                                     const std::string& clave, std::string& token, const std::string& cuerpo) {
  const nube::DestinoNube destino{url, clave};
  // A builder and not a finished request, because the headers depend on the token and the call may
  // need repeating with a renewed one.
  auto construir = [&](const std::string& t) {
    // Voiding a voided invoice changes nothing.
    return http::Peticion{"POST", url + "/rest/v1/rpc/anular_venta_pos_cloud", nube::cabecerasNube(destino, t, true),
                          cuerpo, true};
  };
  auto r = llamarRenovando(app, cliente, clave, construir, token);
  // The error classes search the text for "error de red" and "HTTP n", so rewording these messages
  // would change how the row is retried.
  if (!r) return fallo(fmt::format("error de red en anulación: {}", r.error().mensaje), TipoError::Red);
  if (!r->exito()) return fallo(fmt::format("HTTP {}: {}", r->estado, r->cuerpo), TipoError::Servidor);
  // A successful status is not enough: the reply's body can still carry a rejection.
  if (auto e = rechazoRpc(r->cuerpo, "ok")) return fallo("RPC anular error: " + *e, TipoError::Servidor);
  return {};
}

std::string ventaDeEntidadLegacy(const std::string& entidad) {
  // "id_pos.eq." is tried first, so "or=(id_pos.eq.A1,id.eq.B2)" gives A1. The id ends at a comma,
  // parenthesis, ampersand or space, or else at the end of the text.
  for (const char* marca : {"id_pos.eq.", "id.eq."}) {
    auto p = entidad.find(marca);
    if (p == std::string::npos) continue;
    p += std::string_view(marca).size();
    return entidad.substr(p, entidad.find_first_of(",)& ", p) - p);
  }
  return {};
}

Resultado<void> enviarAnulacionLegacyRPC(App& app, http::Cliente& cliente, const std::string& url,
                                         const std::string& clave, std::string& token, const std::string& entidad,
                                         const std::string& payload) {
  const std::string id = ventaDeEntidadLegacy(entidad);
  if (id.empty()) return enviarViaREST(app, cliente, url, clave, token, "", entidad, "UPDATE", payload, 0);
  const nlohmann::ordered_json cuerpo{{"p_id_pos", id},
                                      {"p_motivo", "Anulación POS sincronizada"},
                                      {"p_cajero", "Cajero POS"},
                                      {"p_gerente", "Gerencia"}};
  return enviarAnularVentaRPC(app, cliente, url, clave, token, cuerpo.dump());
}

}  // namespace tarvo::sync::salida
