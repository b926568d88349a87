#include "closing/deudas/envio_abono.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/nube/destino.h"
#include "core/nube/peticion.h"
#include "pos/registros/escritura_json.h"

namespace tarvo::deudas {

namespace {

using Json = nlohmann::json;

struct AbonoLeido {
  std::string factura_nube_id, pedido_id, sede_id, pago_id, metodo_pago, referencia, fecha_pago;
  double monto_usd = 0, nuevo_saldo = 0, tasa_cambio = 0;
};

std::string textoDeAbono(const Json& j, const char* k) {
  auto it = j.find(k);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double numeroDeAbono(const Json& j, const char* k) {
  auto it = j.find(k);
  return it != j.end() && it->is_number() ? it->get<double>() : 0.0;
}

Resultado<AbonoLeido> leerAbono(const std::string& payload) {
  Json j;
  try {
    j = Json::parse(payload);
  } catch (const Json::exception& e) {
    return fallo(e.what(), TipoError::Validacion);
  }
  if (!j.is_object()) return fallo("el abono no es un objeto JSON", TipoError::Validacion);
  AbonoLeido a;
  a.factura_nube_id = textoDeAbono(j, "factura_nube_id");
  a.pedido_id = textoDeAbono(j, "pedido_id");
  a.sede_id = textoDeAbono(j, "sede_id");
  a.pago_id = textoDeAbono(j, "pago_id");
  a.metodo_pago = textoDeAbono(j, "metodo_pago");
  a.referencia = textoDeAbono(j, "referencia");
  a.fecha_pago = textoDeAbono(j, "fecha_pago");
  a.monto_usd = numeroDeAbono(j, "monto_usd");
  a.nuevo_saldo = numeroDeAbono(j, "nuevo_saldo");
  a.tasa_cambio = numeroDeAbono(j, "tasa_cambio");
  return a;
}

struct FacturaCredito {
  std::string id, empresa_id;
};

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
  return FacturaCredito{textoDeAbono(filas[0], "id"), textoDeAbono(filas[0], "empresa_id")};
}

// Recorded once per payment id by the cloud itself.
bool porFuncion(http::Cliente& cliente, const nube::DestinoNube& d, const std::string& token, const AbonoLeido& a,
                const FacturaCredito& f) {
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
  auto r = cliente.post(d.url + "/rest/v1/rpc/registrar_abono_seguro", nube::cabecerasNube(d, token, true),
                        pos::escribirJson(cuerpo));
  if (!r || !r->exito()) return false;
  const Json j = Json::parse(r->cuerpo, nullptr, false);
  if (j.is_null()) return true;
  if (!j.is_object()) return false;
  auto ok = j.find("ok");
  return ok == j.end() || (ok->is_boolean() && ok->get<bool>());
}

// The balance written absolute, then the payment row; the row's answer is
// not examined.
Resultado<void> porTablas(http::Cliente& cliente, const nube::DestinoNube& d, const std::string& token,
                          const AbonoLeido& a, const FacturaCredito& f) {
  const bool debe = a.nuevo_saldo > 0.009;
  const nlohmann::ordered_json saldo = {{"saldo_pendiente", debe ? a.nuevo_saldo : 0.0}, {"estado_pago", debe ? 2 : 1}};
  auto p = cliente.enviar({.metodo = "PATCH",
                           .url = d.url + "/rest/v1/ventas_facturas?id=eq." + nube::escaparConsulta(f.id),
                           .cabeceras = nube::cabecerasNube(d, token, true, "return=minimal"),
                           .cuerpo = pos::escribirJson(saldo)});
  if (!p) return fallo(p.error());
  if (!p->exito()) return fallo(fmt::format("HTTP {} actualizando saldo_pendiente", p->estado), TipoError::Servidor);

  nlohmann::ordered_json pago = {{"empresa_id", f.empresa_id}, {"factura_id", f.id},  {"id_pos", a.pago_id},
                                 {"tipo_pago", a.metodo_pago},  {"monto", a.monto_usd}, {"fecha_pago", a.fecha_pago}};
  if (!a.referencia.empty()) pago["referencia"] = a.referencia;
  auto r = cliente.post(d.url + "/rest/v1/ventas_pagos", nube::cabecerasNube(d, token, true, "return=minimal"),
                        pos::escribirJson(pago));
  if (!r) return fallo(r.error());
  return {};
}

}  // namespace

Resultado<void> enviarAbonoCreditoNube(http::Cliente& cliente, const std::string& base, const std::string& clave,
                                       const std::string& token, const std::string& payload) {
  auto a = leerAbono(payload);
  if (!a) return fallo(a.error());
  const nube::DestinoNube d{base, clave};
  auto f = buscarFactura(cliente, d, token, *a);
  if (!f) return fallo(f.error());
  if (porFuncion(cliente, d, token, *a, *f)) return {};
  return porTablas(cliente, d, token, *a, *f);
}

}  // namespace tarvo::deudas
