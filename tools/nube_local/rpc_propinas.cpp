/*
 * Serves a page of a branch's tipped invoices by writing the request as query parameters and
 * running them through the shared filter code. The session is checked first; then the query is
 * interpreted, the payments are embedded in the invoices, and filters, order and page are applied
 * to the result.
 */
#include "tools/nube_local/rpc_propinas.h"

#include <algorithm>

#include "tools/nube_local/filtros.h"
#include "tools/nube_local/incrustados.h"

namespace tarvo::nube_local {

namespace {

// An absent, negative or non-integer value gives `siNo`: the text "20" and the number 20.0 both
// do.
std::size_t enteroDe(const Json& p, const char* clave, std::size_t siNo) {
  auto it = p.find(clave);
  if (it == p.end() || !it->is_number_integer() || it->get<long long>() < 0) return siNo;
  return static_cast<std::size_t>(it->get<long long>());
}

std::string textoDe(const Json& p, const char* clave) {
  auto it = p.find(clave);
  return it != p.end() && it->is_string() ? it->get<std::string>() : std::string();
}

RespuestaRpc propinasSede(NubeLocal& nube, const Json& p) {
  if (!nube.usuarioDeToken(textoDe(p, "p_master_key")))
    return {200, Json{{"ok", false}, {"error", "sesión inválida o vencida"}, {"rows", Json::array()}, {"has_more", false}}};
  const std::size_t limite = enteroDe(p, "p_limit", 1000), desde = enteroDe(p, "p_offset", 0);
  Parametros q{{"select",
                "id,id_pos,numero_documento,numero_orden,fecha_venta,cliente_nombre,cajero_nombre,usuario_id,"
                "mesero_nombre,total,descuento,propina,tipo_documento,ventas_pagos(id,tipo_pago,monto,tasa_cambio)"},
               {"sede_id", "eq." + textoDe(p, "p_sede_id")},
               {"estado_activo", "is.true"},
               {"propina", "gt.0"},
               {"total", "gte.0"}};
  // Both bounds go under the same key, so `q` must keep repeated keys; an empty bound leaves its
  // side open.
  if (const std::string i = textoDe(p, "p_fecha_inicio"); !i.empty()) q.emplace_back("fecha_venta", "gte." + i);
  if (const std::string f = textoDe(p, "p_fecha_fin"); !f.empty()) q.emplace_back("fecha_venta", "lte." + f);
  // The id settles equal dates, so that successive pages agree on the order.
  q.emplace_back("order", "fecha_venta.desc,id.desc");
  q.emplace_back("offset", std::to_string(desde));
  // One row past the page tells whether another page follows.
  q.emplace_back("limit", std::to_string(limite + 1));
  std::string mal;
  auto c = interpretarConsulta(q, mal);
  if (!c) return {400, Json{{"message", mal}}};
  const auto facturas = nube.filas("ventas_facturas");
  const auto pagos = nube.filas("ventas_pagos");
  // Static because `filasDe` returns a reference, which must outlive the call.
  static const std::vector<Json> ninguna;
  auto filasDe = [&](const std::string& t) -> const std::vector<Json>& { return t == "ventas_pagos" ? pagos : ninguna; };
  auto ampliadas = incrustar("ventas_facturas", facturas, *c, filasDe, mal);
  Json filas = aplicar(ampliadas ? *ampliadas : facturas, *c);
  // With a limit of 2, three rows found mean another page and the third is cut; two rows found
  // mean this is the last.
  const bool mas = filas.size() > limite;
  if (mas) filas.erase(filas.begin() + static_cast<std::ptrdiff_t>(limite), filas.end());
  return {200, Json{{"ok", true}, {"error", ""}, {"rows", std::move(filas)}, {"has_more", mas}}};
}

}  // namespace

void registrarRpcPropinas(NubeLocal& nube) {
  nube.registrarRpc("pos_obtener_propinas_sede",
                    [&nube](const Json& p, const Solicitud&) { return propinasSede(nube, p); });
}

}  // namespace tarvo::nube_local
