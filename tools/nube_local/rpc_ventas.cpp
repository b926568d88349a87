#include "tools/nube_local/rpc_ventas.h"
#include "tools/nube_local/campo_texto.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "tools/nube_local/marca.h"

namespace tarvo::nube_local {

namespace {

std::string idNube() {
  static thread_local std::mt19937_64 g{std::random_device{}()};
  char b[32];
  std::snprintf(b, sizeof b, "%016llx-nube", static_cast<unsigned long long>(g()));
  return b;
}

// The invoice's rows in `tabla` go; `nuevas` take their place.
void reemplazar(std::vector<Json>& filas, const std::string& facturaId, const Json& nuevas, bool lineas) {
  std::erase_if(filas, [&](const Json& f) { return textoIgual(f, "factura_id", facturaId); });
  if (!nuevas.is_array()) return;
  for (const auto& n : nuevas) {
    if (!n.is_object()) continue;
    Json f = n;
    f["factura_id"] = facturaId;
    f["id"] = campoTexto(n, "id_pos").empty() ? idNube() : campoTexto(n, "id_pos");
    if (lineas && !f.contains("producto_id")) f["producto_id"] = campoTexto(n, "producto_id_pos");
    filas.push_back(std::move(f));
  }
}

}  // namespace

void registrarRpcVentas(NubeLocal& nube) {
  nube.registrarRpc("upsert_venta_pos", [&nube](const Json& p, const Solicitud&) {
    const Json doc = p.value("p_payload", Json());
    if (!doc.is_object()) return RespuestaRpc{422, Json{{"code", "22023"}, {"message", "p_payload inválido"}}};
    const std::string clave = campoTexto(doc, "master_key");
    if (!clave.empty() && !nube.credencialValida(clave))
      return RespuestaRpc{200, Json{{"ok", false}, {"error", "usuario_no_encontrado_o_inactivo_jwt_invalido"}}};
    const Json factura = doc.value("factura", Json());
    if (!factura.is_object() || campoTexto(factura, "id_pos").empty())
      return RespuestaRpc{422, Json{{"code", "22023"}, {"message", "factura.id_pos es obligatorio"}}};
    const std::string idPos = campoTexto(factura, "id_pos");
    const std::string sede = campoTexto(factura, "sede_id");
    std::string empresa;
    for (const auto& s : nube.filas("sedes"))
      if (campoTexto(s, "id") == sede) empresa = campoTexto(s, "empresa_id");
    std::string facturaId;
    nube.editar({"ventas_facturas", "ventas_detalles", "ventas_pagos", "anulaciones_venta"}, [&](std::vector<std::vector<Json>*>& t) {
      auto& facturas = *t[0];
      auto it = std::find_if(facturas.begin(), facturas.end(), [&](const Json& f) {
        return textoIgual(f, "id_pos", idPos) && textoIgual(f, "empresa_id", empresa);
      });
      if (it == facturas.end()) {
        Json nueva = factura;
        nueva["id"] = idNube();
        nueva["empresa_id"] = empresa;
        // The till posts a void at once, maybe before its sale got here:
        // the sale then arrives already voided.
        nueva["estado_activo"] = std::none_of(t[3]->begin(), t[3]->end(),
                                              [&](const Json& a) { return textoIgual(a, "id", idPos); });
        facturas.push_back(std::move(nueva));
        it = facturas.end() - 1;
      } else {
        const Json activo = it->value("estado_activo", Json(true));
        const std::string id = campoTexto(*it, "id");
        it->update(factura);
        (*it)["id"] = id;
        (*it)["empresa_id"] = empresa;
        (*it)["estado_activo"] = activo;  // a repeat never undoes a void
      }
      (*it)["updated_at"] = ahoraUTC();
      facturaId = campoTexto(*it, "id");
      reemplazar(*t[1], facturaId, doc.value("detalles", Json()), true);
      reemplazar(*t[2], facturaId, doc.value("pagos", Json()), false);
    });
    return RespuestaRpc{200, Json{{"ok", true}, {"factura_id", facturaId}}};
  });
  // Every sale the cloud holds for the branch, voided ones too.
  nube.registrarRpc("pos_obtener_ids_ventas_facturas", [&nube](const Json& p, const Solicitud&) {
    const std::string sede = campoTexto(p, "p_sede_id");
    Json ids = Json::array();
    for (const auto& f : nube.filas("ventas_facturas"))
      if (campoTexto(f, "sede_id") == sede && !campoTexto(f, "id_pos").empty()) ids.push_back(campoTexto(f, "id_pos"));
    return RespuestaRpc{200, Json{{"ok", true}, {"ids", std::move(ids)}}};
  });
}

}  // namespace tarvo::nube_local
