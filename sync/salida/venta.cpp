#include "sync/salida/venta.h"

#include <nlohmann/json.hpp>

#include <fmt/core.h>

#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "sync/salida/rpc.h"

namespace tarvo::sync::salida {

namespace {

using Doc = nlohmann::ordered_json;

// The members of a payment that the function leaves out, as the PATCH body;
// null when there is nothing to add. Members of another type count as absent.
Doc detallesPago(const Doc& pago) {
  Doc cuerpo = Doc::object();
  for (const char* campo : {"referencia", "cuenta_receptora_alias", "comprobante_url"}) {
    auto it = pago.find(campo);
    if (it != pago.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) cuerpo[campo] = *it;
  }
  if (auto v = pago.find("verificado"); v != pago.end() && v->is_boolean() && v->get<bool>()) cuerpo["verificado"] = true;
  return cuerpo.empty() ? Doc() : cuerpo;
}

void completarPagos(http::Cliente& cliente, const nube::DestinoNube& destino, const std::string& token,
                    const Doc& doc) {
  auto pagos = doc.find("pagos");
  if (pagos == doc.end() || !pagos->is_array()) return;
  for (const auto& pago : *pagos) {
    if (!pago.is_object()) continue;
    auto id = pago.find("id_pos");
    if (id == pago.end() || !id->is_string() || id->get_ref<const std::string&>().empty()) continue;
    const Doc cuerpo = detallesPago(pago);
    if (cuerpo.is_null()) continue;
    // Answered or not, the sale stands.
    (void)cliente.enviar({"PATCH",
                          destino.url + "/rest/v1/ventas_pagos?id_pos=eq." +
                              nube::escaparConsultaFormulario(id->get<std::string>()),
                          nube::cabecerasNube(destino, token, true), cuerpo.dump(), true});
  }
}

}  // namespace

Resultado<void> enviarViaRPC(App& app, http::Cliente& cliente, const std::string& url, const std::string& clave,
                             std::string& token, const std::string& payload) {
  Doc doc;
  try {
    doc = Doc::parse(payload);
  } catch (const nlohmann::json::exception& e) {
    return fallo(fmt::format("error parseando payload: {}", e.what()), TipoError::Validacion);
  }
  if (!doc.is_object()) return fallo("error parseando payload: no es un objeto JSON", TipoError::Validacion);

  const nube::DestinoNube destino{url, clave};
  auto construir = [&](const std::string& t) {
    // In place, without copying the document: a second call (a renewed
    // token) only replaces the key where the first put it.
    doc["master_key"] = t;
    // An upsert by the sale's id: a repeat stores the same invoice.
    return http::Peticion{"POST", url + "/rest/v1/rpc/upsert_venta_pos", nube::cabecerasNube(destino, t, true),
                          R"({"p_payload":)" + doc.dump() + "}", true};
  };
  auto r = llamarRenovando(app, cliente, clave, construir, token);
  if (!r) return fallo(fmt::format("error de red: {}", r.error().mensaje), TipoError::Red);
  if (!r->exito()) return fallo(fmt::format("HTTP {}: {}", r->estado, r->cuerpo), TipoError::Servidor);
  for (const char* campo : {"ok", "success"})
    if (auto e = rechazoRpc(r->cuerpo, campo)) return fallo("RPC error: " + *e, TipoError::Servidor);
  completarPagos(cliente, destino, token, doc);
  return {};
}

}  // namespace tarvo::sync::salida
