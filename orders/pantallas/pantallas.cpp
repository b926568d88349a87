/*
 * Asks the cloud for this branch's active display screens, sorted by name, and decodes the reply
 * into DTOs that are written out as JSON under the same keys. Incomplete credentials end the call
 * before any request is made.
 */
#include "orders/pantallas/pantallas.h"

#include "core/nube/peticion.h"
#include "orders/pantallas/credenciales.h"
#include "platform/http/cliente.h"
#include "platform/puente/lector_json.h"

namespace tarvo::orders {

namespace {

std::vector<PantallaDigitalDTO> decodificar(const std::string& cuerpo) {
  // With exceptions turned off, malformed text parses to a discarded value, which is not an array
  // and so gives the empty list.
  auto j = nlohmann::json::parse(cuerpo, nullptr, false);
  if (!j.is_array()) return {};
  std::vector<PantallaDigitalDTO> r;
  for (const auto& e : j) {
    // One bad element drops the whole list, including the screens already decoded.
    if (!e.is_object()) return {};
    PantallaDigitalDTO p;
    puente::LectorJson l(e);
    l.texto("id", p.ID);
    l.texto("nombre", p.Nombre);
    l.texto("tipo_estacion", p.TipoEstacion);
    l.logico("activa", p.Activa);
    l.texto("ultima_conexion", p.UltimaConexion);
    if (l.error()) return {};
    r.push_back(std::move(p));
  }
  return r;
}

}  // namespace

void to_json(nlohmann::json& j, const PantallaDigitalDTO& p) {
  j = nlohmann::json{{"id", p.ID},
                     {"nombre", p.Nombre},
                     {"tipo_estacion", p.TipoEstacion},
                     {"activa", p.Activa},
                     {"ultima_conexion", p.UltimaConexion}};
}

std::vector<PantallaDigitalDTO> GetPantallasDigitales(App& app) {
  const CredencialesNube c = resolverCredencialesNube(app);
  if (!c.completas()) return {};
  // The branch id is escaped because it becomes part of the query string.
  const std::string url = c.destino.url + "/rest/v1/pantallas_kds?sede_id=eq." + nube::escaparConsulta(c.sede) +
                          "&activa=eq.true&select=id,nombre,tipo_estacion,activa,ultima_conexion&order=nombre.asc";
  http::Cliente cliente(kLimiteListaPantallas);
  auto r = cliente.enviar(http::Peticion{"GET", url, nube::cabecerasNube(c.destino, c.destino.clave), {}});
  if (!r || !r->exito()) return {};
  return decodificar(r->cuerpo);
}

}  // namespace tarvo::orders
