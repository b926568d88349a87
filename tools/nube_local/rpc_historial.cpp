/*
 * Answers the sales history's two calls by walking whole tables, without indexes. A search returns
 * ids alone; the lines of one sale come from the second call, whose identifier is compared with
 * `factura_id`. Both only read, and an empty result is still status 200.
 */
#include "tools/nube_local/rpc_historial.h"
#include "tools/nube_local/campo_texto.h"

#include <algorithm>
#include <cctype>

namespace tarvo::nube_local {

namespace {

std::string textoDeFila(const Json& fila, const char* clave) {
  auto it = fila.find(clave);
  return it != fila.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An empty search text is found at the start of any field, so it lists the branch's first sales in
// table order up to the limit.
RespuestaRpc buscarIds(NubeLocal& nube, const Json& p) {
  const std::string empresa = p.value("p_empresa_id", "");
  const std::string sede = p.value("p_sede_id", "");
  const std::string buscada = minusculasAscii(p.value("p_busqueda", ""));
  // A negative limit becomes 0 before the cast, which would otherwise turn -1 into a huge size.
  const auto limite = static_cast<std::size_t>(std::max(0, p.value("p_limit", 100)));
  Json ids = Json::array();
  for (const auto& f : nube.filas("ventas_facturas")) {
    // Tested before the row is looked at, so a limit of 0 gives [].
    if (ids.size() >= limite) break;
    if (textoDeFila(f, "empresa_id") != empresa || textoDeFila(f, "sede_id") != sede) continue;
    for (const char* campo : {"cliente_nombre", "numero_orden", "numero_documento", "id_pos", "id"})
      if (minusculasAscii(textoDeFila(f, campo)).find(buscada) != std::string::npos) {
        ids.push_back({{"id", f["id"]}});
        // One matching field is enough; going on could list the same sale twice.
        break;
      }
  }
  return {200, ids};
}

RespuestaRpc detallesVenta(NubeLocal& nube, const Json& p) {
  const std::string id = p.value("p_identificador", "");
  const auto productos = nube.filas("productos");
  Json detalles = Json::array();
  for (const auto& d : nube.filas("ventas_detalles")) {
    if (textoDeFila(d, "factura_id") != id) continue;
    // The name shown when the line's product is not in the table.
    std::string nombre = "Producto";
    for (const auto& pr : productos)
      if (pr.value("id", Json()) == d.value("producto_id", Json())) nombre = textoDeFila(pr, "nombre");
    detalles.push_back({{"producto_id", d.value("producto_id", Json())},
                        {"nombre", nombre},
                        {"cantidad", d.value("cantidad", Json(0))},
                        {"precio_unitario", d.value("precio_unitario", Json(0))},
                        {"descuento", d.value("descuento", Json(0))}});
  }
  // An unknown sale and a sale without lines get this same answer.
  if (detalles.empty()) return {200, Json{{"ok", false}}};
  return {200, Json{{"ok", true}, {"detalles", detalles}}};
}

}  // namespace

void registrarRpcHistorial(NubeLocal& nube) {
  nube.registrarRpc("buscar_historial_ventas_ids",
                    [&nube](const Json& p, const Solicitud&) { return buscarIds(nube, p); });
  nube.registrarRpc("pos_obtener_detalles_venta",
                    [&nube](const Json& p, const Solicitud&) { return detallesVenta(nube, p); });
}

}  // namespace tarvo::nube_local
