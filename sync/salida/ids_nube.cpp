/*
 * Asks the cloud which sales of a branch it already holds, by two routes tried in order. The
 * remote function goes first and may renew the session, leaving the new token for the table query
 * that follows when the function gives no usable answer. Both routes keep an empty set (the cloud
 * answered, with no ids) apart from nullopt (nothing could be learned), and the reconciliation
 * relies on that difference.
 */
#include "sync/salida/ids_nube.h"

#include <nlohmann/json.hpp>

#include "core/nube/peticion.h"
#include "platform/registro.h"

namespace tarvo::sync::salida {

namespace {

using nlohmann::json;

// Only an answer of exactly 200 with "ok" true counts; an empty list is an answer.
std::optional<std::set<std::string>> idsPorFuncion(http::Cliente& cliente, const nube::DestinoNube& d,
                                                const std::string& sede, std::string& token,
                                                const std::function<Resultado<std::string>()>& renovar) {
  const std::string cuerpo = json{{"p_sede_id", sede}}.dump();
  auto r = nube::enviarRenovando(
      cliente,
      [&](const std::string& t) {
        // Built anew from t on each call, so a resend after a renewal carries the new token in its
        // headers.
        return http::Peticion{"POST", d.url + "/rest/v1/rpc/pos_obtener_ids_ventas_facturas",
                              nube::cabecerasNube(d, t, true), cuerpo, true};
      },
      token, nube::Renueva::En401y403, renovar);
  if (!r || r->estado != 200) return std::nullopt;
  // With exceptions off, a broken body parses to a discarded value, which fails the is_object test
  // below.
  auto j = json::parse(r->cuerpo, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto ok = j.find("ok");
  if (ok == j.end() || !ok->is_boolean() || !ok->get<bool>()) return std::nullopt;
  std::set<std::string> ids;
  // A missing or non-array "ids" still yields an empty set, so the table is not asked.
  if (auto l = j.find("ids"); l != j.end() && l->is_array())
    for (const auto& id : *l)
      if (id.is_string() && !id.get_ref<const std::string&>().empty()) ids.insert(id.get<std::string>());
  logf("[SyncWorker] Auditoría comparativa: {} facturas ya registradas en la nube.", ids.size());
  return ids;
}

std::optional<std::set<std::string>> idsPorTabla(http::Cliente& cliente, const nube::DestinoNube& d,
                                              const std::string& sede, const std::string& token) {
  const std::string url = d.url + "/rest/v1/ventas_facturas?sede_id=eq." + nube::escaparConsulta(sede) +
                          "&select=id_pos&limit=" + std::to_string(kLimiteIdsRest);
  auto r = cliente.get(url, nube::cabecerasNube(d, token));
  // One more try with d.clave in place of the refused token; the caller's token stays as it was.
  if (r && (r->estado == 401 || r->estado == 403)) r = cliente.get(url, nube::cabecerasNube(d, d.clave));
  if (!r || r->estado != 200) return std::nullopt;
  auto j = json::parse(r->cuerpo, nullptr, false);
  if (!j.is_array()) return std::nullopt;
  std::set<std::string> ids;
  for (const auto& f : j) {
    if (!f.is_object()) continue;
    auto id = f.find("id_pos");
    if (id != f.end() && id->is_string() && !id->get_ref<const std::string&>().empty())
      ids.insert(id->get<std::string>());
  }
  return ids;
}

}  // namespace

std::optional<std::set<std::string>> idsVentasNube(http::Cliente& cliente, const nube::DestinoNube& destino,
                                                   const std::string& sede, std::string& token,
                                                   const std::function<Resultado<std::string>()>& renovar) {
  // An engaged optional is true even when its set is empty.
  if (auto ids = idsPorFuncion(cliente, destino, sede, token, renovar)) return ids;
  return idsPorTabla(cliente, destino, sede, token);
}

}  // namespace tarvo::sync::salida
