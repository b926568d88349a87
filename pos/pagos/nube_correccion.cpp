/*
 * Moves a corrected sale's payments to the cloud in two halves joined by one outbox row.
 * encolarPagosVenta works inside the caller's local transaction: it drops the sale's superseded
 * rows and writes a JSON object with the invoice's figures and a "pagos" list built by
 * pagosParaNube. enviarCorreccionNube later takes that object apart: it looks up the cloud's
 * invoice, deletes its payments, posts the list and patches the figures, in that order, and stops
 * at the first failure. The payments must go before the new ones arrive, or both sets would stand
 * together.
 */
#include "pos/pagos/nube_correccion.h"

#include <fmt/core.h>

#include <cctype>
#include <functional>

#include "core/app/app.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "core/nube/sesion.h"
#include "platform/aleatorio.h"
#include "platform/http/cliente.h"
#include "platform/puente/escritura_json.h"
#include "pos/cola_nube.h"
#include "pos/pagos/sentencias_correccion.h"

namespace tarvo::pos {

namespace {

struct FacturaNube {
  std::string id, empresa;
};

// The cloud keys a sale's payments by its own invoice id: the invoice whose
// id_pos is this sale's, or the sale itself when it came from the cloud.
// Nothing when the cloud holds no such invoice; `consultar(ruta)` sends one
// read and gives its answer.
Resultado<std::optional<FacturaNube>> facturaEnNube(
    const std::string& pedidoId, const std::function<Resultado<http::Respuesta>(const std::string&)>& consultar) {
  // An empty or unreadable answer moves on to the next filter. A failed request ends the search
  // instead, so a network error is not taken for an invoice the cloud lacks.
  for (const char* filtro : {"id_pos=eq.", "id=eq."}) {
    auto r = consultar("/rest/v1/ventas_facturas?select=id,empresa_id&limit=1&" + std::string(filtro) +
                       nube::escaparConsulta(pedidoId));
    if (!r) return fallo(r.error());
    const auto j = nlohmann::json::parse(r->cuerpo, nullptr, false);
    if (j.is_array() && !j.empty() && j[0].is_object() && j[0].value("id", nlohmann::json()).is_string()) {
      // A null company becomes "", which later makes the sender leave empresa_id off the payments.
      const auto empresa = j[0].value("empresa_id", nlohmann::json());
      return std::optional<FacturaNube>(
          FacturaNube{j[0]["id"].get<std::string>(), empresa.is_string() ? empresa.get<std::string>() : ""});
    }
  }
  return std::optional<FacturaNube>();
}

}  // namespace

bool idAptoParaLike(std::string_view id) {
  // The id ends up between two wildcards, so an empty one would match all payment ids.
  if (id.empty() || id.size() > 64) return false;
  // isalnum is undefined for negative values, so bytes above 127 must be read as unsigned.
  for (unsigned char c : id)
    if (!(std::isalnum(c) || c == '-' || c == '_')) return false;
  return true;
}

std::string filtroLikeId(std::string_view id) {
  std::string escapado;
  for (char c : id) {
    // LIKE reads "_" as any one character, so "A_1" becomes "A\_1" and cannot match "AB1". The
    // backslash is escaped as well because it is the escape sign itself.
    if (c == '%' || c == '_' || c == '\\') escapado += '\\';
    escapado += c;
  }
  // The outer asterisks go on after the escaping, so they stay wildcards.
  return "like.*" + nube::escaparConsulta(escapado) + "*";
}

nlohmann::json pagosParaNube(const std::vector<PagoNube>& pagos, const std::string& fecha) {
  nlohmann::json filas = nlohmann::json::array();
  for (const auto& p : pagos) {
    nlohmann::json f = {{"id_pos", p.id.empty() ? nuevoUUID() : p.id},
                        {"tipo_pago", p.tipo},
                        {"monto", p.monto},
                        {"fecha_pago", p.fecha.empty() ? fecha : p.fecha}};
    if (p.banco) {
      f["referencia"] = p.banco->referencia;
      f["cuenta_receptora_alias"] = p.banco->cuenta;
      f["comprobante_url"] = p.banco->comprobante;
      f["verificado"] = p.banco->verificado;
    }
    filas.push_back(std::move(f));
  }
  return filas;
}

Resultado<void> enviarCorreccionNube(App& app, http::Cliente& cliente, const nube::DestinoNube& destino,
                                     std::string& token, const std::string& pedidoId, const nlohmann::json& fila) {
  auto enviar = [&](const char* metodo, const std::string& ruta, const std::string& cuerpo,
                    bool repetible) -> Resultado<http::Respuesta> {
    auto r = nube::enviarRenovando(
        cliente,
        [&](const std::string& t) {
          // Built anew from the token it is handed, so the try after a renewal carries the new
          // one. Requests with a body ask for return=minimal, as nothing here reads the written
          // rows back.
          return http::Peticion{metodo, destino.url + ruta,
                                cuerpo.empty() ? nube::cabecerasNube(destino, t)
                                               : nube::cabecerasNube(destino, t, true, "return=minimal"),
                                cuerpo, repetible};
        },
        token, nube::Renueva::En401y403, [&app] { return nube::RenovarSesionSupabase(app); });
    if (!r) return fallo(fmt::format("error de red: {}", r.error().mensaje), TipoError::Red);
    if (!r->exito()) return fallo(fmt::format("HTTP {}: {}", r->estado, r->cuerpo), TipoError::Servidor);
    return r;
  };
  auto factura = facturaEnNube(pedidoId, [&](const std::string& ruta) { return enviar("GET", ruta, "", true); });
  // Two cases to tell apart: the outer error is a lookup that failed, the empty optional inside is
  // an invoice the cloud does not hold yet.
  if (!factura) return fallo(factura.error());
  // Payments under an id the cloud does not know would hang from nothing:
  // the row waits for the invoice (its sale may still be on its way).
  if (!*factura) return fallo("la nube aún no tiene la factura de la venta " + pedidoId, TipoError::Servidor);
  const std::string idFactura = nube::escaparConsulta((*factura)->id);

  // The invoice's payments are replaced whole, so a repeat ends the same.
  if (auto r = enviar("DELETE", "/rest/v1/ventas_pagos?factura_id=eq." + idFactura, "", true); !r)
    return fallo(r.error());
  // Also takes away payments whose own id contains the sale's id, whichever invoice they hang
  // from. An id refused by idAptoParaLike skips this step without failing the send.
  if (idAptoParaLike(pedidoId))
    if (auto r = enviar("DELETE", "/rest/v1/ventas_pagos?id_pos=" + filtroLikeId(pedidoId), "", true); !r)
      return fallo(r.error());
  const auto pagos = fila.value(kPagosCorreccion, nlohmann::json::array());
  // An empty list posts nothing: the deletes above have already left the invoice without payments.
  if (pagos.is_array() && !pagos.empty()) {
    nlohmann::json filas = nlohmann::json::array();
    for (auto p : pagos) {
      if (!p.is_object()) continue;
      // The cloud's invoice id was unknown when the row was queued, so it is added here, to a
      // copy, as `fila` is const.
      p["factura_id"] = (*factura)->id;
      if (!(*factura)->empresa.empty()) p["empresa_id"] = (*factura)->empresa;
      filas.push_back(std::move(p));
    }
    // Not repeated by the client: a second post would stand beside the
    // first; the row's next send deletes before it posts.
    if (auto r = enviar("POST", "/rest/v1/ventas_pagos", puente::escribirJson(filas), false); !r)
      return fallo(r.error());
  }
  // The patch carries the invoice's figures alone, so the payments come off a copy first.
  nlohmann::json cifras = fila;
  cifras.erase(kPagosCorreccion);
  if (auto r = enviar("PATCH", "/rest/v1/ventas_facturas?id=eq." + idFactura, puente::escribirJson(cifras), true); !r)
    return fallo(r.error());
  return {};
}

Resultado<std::string> encolarPagosVenta(bd::Enlace& tx, const std::string& pedidoId, nlohmann::json cifras,
                                         const std::vector<PagoNube>& pagos, const std::string& fecha) {
  // This text is both the new row's target and the key by which the delete below finds earlier
  // rows. It has to be built the same way each time, since the statement compares it for equality.
  const std::string entidad = "ventas_facturas?id_pos=eq." + nube::escaparConsulta(pedidoId);
  // Runs before the insert: the new row has a "pagos" list too and could match the same delete.
  if (auto r = tx.ejecutar(kSuperarCorreccionEnCola, {entidad}); !r) return fallo(r.error());
  cifras[kPagosCorreccion] = pagosParaNube(pagos, fecha);
  std::string id = nuevoUUID();
  if (auto r = encolarConId(tx, id, entidad, "UPDATE", puente::escribirJson(cifras)); !r) return fallo(r.error());
  return id;
}

}  // namespace tarvo::pos
