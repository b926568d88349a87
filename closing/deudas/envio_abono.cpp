/*
 * Sends one debt payment, given as JSON text, to the cloud's REST interface. The payload is
 * decoded first, then the invoice is looked up for the ids the recording function needs, and then
 * that function is called. Only when the call is lost or does not report success does a further
 * read ask for the payment itself, and that read has the last word. Nothing is kept between calls:
 * the decoded payment and the invoice ids are passed from step to step.
 */
#include "closing/deudas/envio_abono.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/nube/campos.h"
#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "platform/puente/escritura_json.h"

namespace tarvo::closing::deudas {

namespace {

using Json = nlohmann::json;

struct AbonoLeido {
  std::string factura_nube_id, pedido_id, sede_id, pago_id, metodo_pago, referencia, fecha_pago;
  double monto_usd = 0, tasa_cambio = 0;
};

// Turns both malformed text and a non-object into a Validacion error, so such a payload ends
// before any request is sent.
Resultado<AbonoLeido> leerAbono(const std::string& payload) {
  Json j;
  try {
    j = Json::parse(payload);
  } catch (const Json::exception& e) {
    return fallo(e.what(), TipoError::Validacion);
  }
  if (!j.is_object()) return fallo("el abono no es un objeto JSON", TipoError::Validacion);
  AbonoLeido a;
  a.factura_nube_id = nube::campoTexto(j, "factura_nube_id");
  a.pedido_id = nube::campoTexto(j, "pedido_id");
  a.sede_id = nube::campoTexto(j, "sede_id");
  a.pago_id = nube::campoTexto(j, "pago_id");
  a.metodo_pago = nube::campoTexto(j, "metodo_pago");
  a.referencia = nube::campoTexto(j, "referencia");
  a.fecha_pago = nube::campoTexto(j, "fecha_pago");
  a.monto_usd = nube::campoNumero(j, "monto_usd");
  a.tasa_cambio = nube::campoNumero(j, "tasa_cambio");
  return a;
}

struct FacturaCredito {
  std::string id, empresa_id;
};

// Prefers the cloud's own invoice id; without one it searches by the local order id, narrowed by
// the branch when the payload names it. With factura_nube_id "A" and pedido_id "B" only id=eq.A is
// asked. With neither id it fails without a request.
Resultado<FacturaCredito> buscarFactura(http::Cliente& cliente, const nube::DestinoNube& d, const std::string& token,
                                        const AbonoLeido& a) {
  constexpr const char* kColumnas = "&select=id,empresa_id,saldo_pendiente&limit=1";
  std::string url;
  if (!a.factura_nube_id.empty()) {
    url = d.url + "/rest/v1/ventas_facturas?id=eq." + nube::escaparConsulta(a.factura_nube_id) + kColumnas;
  } else if (a.pedido_id.empty()) {
    return fallo("abono sin factura_nube_id ni pedido_id", TipoError::Validacion);
  } else {
    url = d.url + "/rest/v1/ventas_facturas?id_pos=eq." + nube::escaparConsulta(a.pedido_id) + kColumnas;
    if (!a.sede_id.empty()) url += "&sede_id=eq." + nube::escaparConsulta(a.sede_id);
  }
  auto r = cliente.get(url, nube::cabecerasNube(d, token));
  if (!r) return fallo(r.error());
  if (r->estado != 200)
    return fallo(fmt::format("HTTP {} buscando factura crédito: {}", r->estado, r->cuerpo), TipoError::Servidor);
  const Json filas = Json::parse(r->cuerpo, nullptr, false);
  if (!filas.is_array() || filas.empty() || !filas[0].is_object())
    return fallo(fmt::format("factura de crédito aún no sincronizada en la nube (id_pos={})", a.pedido_id),
                 TipoError::NoEncontrado);
  return FacturaCredito{nube::campoTexto(filas[0], "id"), nube::campoTexto(filas[0], "empresa_id")};
}

// Recorded once per payment id by the cloud itself, balance included. True
// when it applied the payment, false when it answered otherwise (the answer
// in `rechazo`); an error when no answer came: the payment may or may not
// stand.
Resultado<bool> porFuncion(http::Cliente& cliente, const nube::DestinoNube& d, const std::string& token,
                           const AbonoLeido& a, const FacturaCredito& f, std::string& rechazo) {
  // The amount goes twice because the entry currency is fixed to dollars. A rate of 0 or less is
  // sent as 1.0, while 36.5 goes as it is, and an empty reference is sent as null.
  const nlohmann::ordered_json cuerpo = {
      {"p_empresa_id", f.empresa_id},
      {"p_factura_id", f.id},
      {"p_monto_usd", a.monto_usd},
      {"p_metodo_pago", a.metodo_pago},
      {"p_moneda_entrada", "USD"},
      {"p_monto_entrada", a.monto_usd},
      {"p_tasa_cambio", a.tasa_cambio > 0 ? a.tasa_cambio : 1.0},
      {"p_idempotency_key", a.pago_id},
      {"p_fecha_pago", a.fecha_pago},
      {"p_referencia", a.referencia.empty() ? Json(nullptr) : Json(a.referencia)}};
  // Its idempotency key would make a repeat harmless, but a lost answer is
  // settled by asking for the payment below, never by the transport behind
  // the outbox's back.
  auto r = cliente.enviar({"POST", d.url + "/rest/v1/rpc/registrar_abono_seguro", nube::cabecerasNube(d, token, true),
                           puente::escribirJson(cuerpo), false});
  if (!r) return fallo(r.error());
  // Filled before the outcome is known, success included; the caller reads it only when the
  // payment turns out not to stand.
  rechazo = fmt::format("HTTP {}: {}", r->estado, r->cuerpo);
  if (!r->exito()) return false;
  const Json j = Json::parse(r->cuerpo, nullptr, false);
  // An HTTP success with a JSON null body counts as applied. So does an object, unless it carries
  // an "ok" other than boolean true: {} is accepted, {"ok":false} and {"ok":"true"} are not.
  if (j.is_null()) return true;
  if (!j.is_object()) return false;
  auto ok = j.find("ok");
  return ok == j.end() || (ok->is_boolean() && ok->get<bool>());
}

// Whether the cloud holds this payment (by its own id on the invoice).
Resultado<bool> pagoEnNube(http::Cliente& cliente, const nube::DestinoNube& d, const std::string& token,
                           const AbonoLeido& a, const FacturaCredito& f) {
  auto r = cliente.get(d.url + "/rest/v1/ventas_pagos?factura_id=eq." + nube::escaparConsulta(f.id) +
                           "&id_pos=eq." + nube::escaparConsulta(a.pago_id) + "&select=id&limit=1",
                       nube::cabecerasNube(d, token));
  if (!r) return fallo(r.error());
  if (r->estado != 200)
    return fallo(fmt::format("HTTP {} buscando el abono en la nube: {}", r->estado, r->cuerpo), TipoError::Servidor);
  const Json filas = Json::parse(r->cuerpo, nullptr, false);
  if (!filas.is_array()) return fallo("respuesta inválida buscando el abono en la nube", TipoError::Servidor);
  return !filas.empty();
}

}  // namespace

Resultado<void> enviarAbonoCreditoNube(http::Cliente& cliente, const std::string& base, const std::string& clave,
                                       const std::string& token, const std::string& payload) {
  auto a = leerAbono(payload);
  if (!a) return fallo(a.error());
  // Checked before any request: without this id the recording could not be told from a repeat, nor
  // looked up afterwards.
  if (a->pago_id.empty()) return fallo("abono sin pago_id", TipoError::Validacion);
  const nube::DestinoNube d{base, clave};
  auto f = buscarFactura(cliente, d, token, *a);
  if (!f) return fallo(f.error());
  std::string rechazo;
  auto aplicado = porFuncion(cliente, d, token, *a, *f, rechazo);
  if (aplicado && *aplicado) return {};
  // Lost or refused, the cloud's own record decides: a balance computed here
  // would overwrite other tills' payments, and a second row would count it twice.
  auto existe = pagoEnNube(cliente, d, token, *a, *f);
  // A failed check leaves the payment's fate unknown, so its error is returned even if the
  // recording gave one of its own.
  if (!existe) return fallo(existe.error());
  if (*existe) return {};
  // Reached only when the cloud has no such payment: a lost call returns its own error, a refusal
  // the status and body kept in rechazo.
  if (!aplicado) return fallo(aplicado.error());
  return fallo("registrar_abono_seguro no aplicó el abono: " + rechazo, TipoError::Servidor);
}

}  // namespace tarvo::closing::deudas
