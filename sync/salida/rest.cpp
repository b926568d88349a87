/*
 * Turns an outbox row into one REST request and its answer into a result. lineaRest picks the
 * method and path from the operation and entity, and enviarViaREST wraps them in a request built
 * anew for each token, so that the resend after a renewal carries the new one.
 */
#include "sync/salida/rest.h"

#include <fmt/core.h>

#include "core/nube/peticion.h"
#include "core/nube/sesion.h"

namespace tarvo::sync::salida {

LineaRest lineaRest(const std::string& entidad, const std::string& operacion) {
  const bool filtrada = entidad.find('?') != std::string::npos;
  if (operacion == "DELETE") return {"DELETE", entidad};
  // An UPDATE without a filter falls through to the upsert: "mesas" becomes POST
  // mesas?on_conflict=id. An operation not named here ends as a plain POST.
  if (operacion == "UPDATE" && filtrada) return {"PATCH", entidad};
  const bool escritura = operacion == "INSERT" || operacion == "UPSERT" || operacion == "UPDATE";
  if (!escritura || filtrada) return {"POST", entidad};
  // Matched by prefix, so an entity whose name merely begins this way also gets the two-column
  // key.
  if (entidad.starts_with("clientes")) return {"POST", entidad + "?on_conflict=empresa_id,id_pos"};
  return {"POST", entidad + "?on_conflict=id"};
}

Resultado<void> enviarViaREST(App& app, http::Cliente& cliente, const std::string& url, const std::string& clave,
                              std::string& token, const std::string&, const std::string& entidad,
                              const std::string& operacion, const std::string& payload, int64_t) {
  const LineaRest linea = lineaRest(entidad, operacion);
  const nube::DestinoNube destino{url, clave};
  const bool post = linea.metodo == "POST";
  // A keyed upsert, a filtered PATCH or DELETE store the same row however
  // often they arrive; a plain POST to a filtered path may not.
  const bool repetible = !post || linea.ruta.find("on_conflict=") != std::string::npos;
  auto construir = [&](const std::string& t) {
    return http::Peticion{linea.metodo, url + "/rest/v1/" + linea.ruta,
                          nube::cabecerasNube(destino, t, true, post ? "resolution=merge-duplicates" : ""), payload,
                          repetible};
  };
  auto r = nube::enviarRenovando(cliente, construir, token, nube::Renueva::En401y403,
                                 [&app] { return nube::RenovarSesionSupabase(app); });
  if (!r) return fallo(r.error());
  if (r->exito()) return {};
  // The worker looks for "HTTP 401" in error texts to start a session renewal, so this wording
  // matters.
  return fallo(fmt::format("HTTP {}: {}", r->estado, r->cuerpo), TipoError::Servidor);
}

}  // namespace tarvo::sync::salida
