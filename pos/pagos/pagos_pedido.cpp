/*
 * Answers with a sale's payments from the first source that has some. locales and desdeTabla build
 * PagoPedido values that to_json writes, while desdeRpc hands over the cloud's own JSON, so the
 * keys of the result can differ by source. Failures inside these helpers become an empty result,
 * which is what moves the search on; the caller cannot tell an error from a sale without payments.
 */
#include "pos/pagos/pagos_pedido.h"

#include <chrono>
#include <regex>

#include "core/app/app.h"
#include "core/base_datos/pool.h"
#include "core/nube/campos.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritura_json.h"
#include "platform/registro.h"
#include "platform/texto.h"

namespace tarvo::pos {

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// Both local statements must give the same seven columns in the same order, because the one reader
// in locales takes them by position.
constexpr std::string_view kPagosLocales =
    "SELECT id, tipo_pago, monto, IFNULL(referencia, ''), IFNULL(cuenta_receptora_alias, ''), "
    "IFNULL(comprobante_url, ''), IFNULL(verificado, 0) FROM Pagos_Pedido WHERE pedido_id = ?";
// A table from before the reference, account and proof columns.
constexpr std::string_view kPagosLocalesAntiguos =
    "SELECT id, tipo_pago, monto, '' as referencia, '' as cuenta_receptora_alias, '' as comprobante_url, "
    "0 as verificado FROM Pagos_Pedido WHERE pedido_id = ?";

// A sale that is not stored locally can use up both limits in turn, 8 and then 5 seconds, while
// the caller waits.
constexpr auto kLimiteRpc = 8s;
constexpr auto kLimiteTabla = 5s;

std::vector<PagoPedido> locales(bd::Pool& db, const std::string& id) {
  std::vector<PagoPedido> pagos;
  auto leer = [&](const bd::Fila& f) {
    // Rows with a null id are left out; a sale with no other rows counts as having none, and the
    // cloud is asked.
    if (f.esNulo(0)) return;
    pagos.push_back({f.texto(0), f.texto(1), f.real(2), std::nullopt, f.texto(3), f.texto(4), f.texto(5),
                     f.logico(6)});
  };
  // A failure is taken as a sign of the older table. The list is emptied before the second query
  // because some rows may have been read before the first one failed, and they would appear twice.
  if (!db.consultar(kPagosLocales, {id}, leer)) {
    pagos.clear();
    (void)db.consultar(kPagosLocalesAntiguos, {id}, leer);
  }
  return pagos;
}

// Checks the 8-4-4-4-12 shape of hex digits, not the version or variant. The pattern is compiled
// once, on the first call.
bool esUUID(const std::string& s) {
  static const std::regex kForma("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
  return std::regex_match(s, kForma);
}

// The RPC's payments, untouched, when it answers ok with at least one.
std::optional<json> desdeRpc(const nube::DestinoNube& d, const std::string& id) {
  http::Cliente cliente(kLimiteRpc);
  auto r = cliente.enviar(http::Peticion{"POST", d.url + "/rest/v1/rpc/pos_obtener_detalles_venta",
                                         nube::cabecerasNube(d, d.clave, true),
                                         puente::escribirJson(json{{"p_identificador", id}})});
  if (!r || r->estado != 200) return std::nullopt;
  auto j = json::parse(r->cuerpo, nullptr, false);
  // Compared as JSON values, so an "ok" that is a string, a number or null counts as a refusal
  // instead of throwing on conversion.
  if (!j.is_object() || j.value("ok", json()) != json(true)) return std::nullopt;
  auto p = j.find("pagos");
  // An empty list counts as no answer, which gives the payments table its turn.
  if (p == j.end() || !p->is_array() || p->empty()) return std::nullopt;
  for (const auto& e : *p)
    if (!e.is_object()) return std::nullopt;
  return *p;
}

std::vector<PagoPedido> desdeTabla(const nube::DestinoNube& d, const std::string& id) {
  const std::string e = nube::escaparConsulta(id);
  std::string url = d.url +
                    "/rest/v1/ventas_pagos?select=id,tipo_pago,monto,tasa_cambio,referencia,cuenta_receptora_alias,"
                    "comprobante_url,verificado";
  // A uuid column rejects text of another shape and the whole request would fail, so other ids are
  // looked up by id_pos alone.
  url += esUUID(id) ? "&or=(factura_id.eq." + e + ",id_pos.eq." + e + ")" : "&id_pos=eq." + e;
  http::Cliente cliente(kLimiteTabla);
  auto r = cliente.enviar(http::Peticion{"GET", url, nube::cabecerasNube(d, d.clave), {}});
  if (!r || !r->exito()) return {};
  auto j = json::parse(r->cuerpo, nullptr, false);
  if (!j.is_array()) return {};
  std::vector<PagoPedido> pagos;
  for (const auto& o : j) {
    // One odd element discards the whole answer: a partial list would look like everything that
    // was paid.
    if (!o.is_object()) return {};
    // An absent or null "verificado", or one that is not a boolean, reads as false.
    auto v = o.find("verificado");
    pagos.push_back({nube::campoTexto(o, "id"), nube::campoTexto(o, "tipo_pago"), nube::campoNumero(o, "monto"),
                     nube::campoNumero(o, "tasa_cambio"), nube::campoTexto(o, "referencia"),
                     nube::campoTexto(o, "cuenta_receptora_alias"), nube::campoTexto(o, "comprobante_url"),
                     v != o.end() && v->is_boolean() && v->get<bool>()});
  }
  return pagos;
}

}  // namespace

void to_json(json& j, const PagoPedido& p) {
  j = json{{"id", p.id},
           {"tipo", p.tipo},
           {"monto", p.monto},
           {"referencia", p.referencia},
           {"cuenta_receptora_alias", p.cuenta_receptora_alias},
           {"banco", p.cuenta_receptora_alias},
           {"comprobante_url", p.comprobante_url},
           {"verificado", p.verificado}};
  // Without a rate the key is left out altogether, as happens with local rows, rather than written
  // as 0.
  if (p.tasa_cambio) j["tasa_cambio"] = *p.tasa_cambio;
}

json ObtenerPagosPedido(App& app, const std::string& pedidoId) {
  const std::string id = recortar(pedidoId);
  if (id.empty()) return json::array();
  if (auto db = app.db()) {
    // Any local payment settles the search, and the vector becomes JSON through to_json above.
    auto pagos = locales(*db, id);
    if (!pagos.empty()) return pagos;
  }
  const nube::DestinoNube d = nube::destinoDe(app);
  if (!d.configurado()) return json::array();
  if (auto rpc = desdeRpc(d, id)) return std::move(*rpc);
  return desdeTabla(d, id);
}

}  // namespace tarvo::pos
