/*
 * Answers two functions on a customer's debts: one lists the unpaid invoices of a customer at a
 * branch with their payments and lines, the other takes a payment against an invoice. The listing
 * works on copies of the tables and changes nothing; the payment lowers the balance and adds its
 * row in one `editarTablas` call. `factura_id` ties a payment row to its invoice, so a payment
 * taken shows up in later listings while the invoice still owes something.
 */
#include "tools/nube_local/rpc_deudas.h"

#include <cmath>
#include <optional>

namespace tarvo::nube_local {

namespace {

// A missing, null or non-text column reads as "", where `Json::value` would throw on a null.
std::string textoDeuda(const Json& fila, const char* clave) {
  auto it = fila.find(clave);
  return it != fila.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A number kept as text also counts as 0.
double numeroDeuda(const Json& fila, const char* clave) {
  auto it = fila.find(clave);
  return it != fila.end() && it->is_number() ? it->get<double>() : 0.0;
}

// `siNo` stands in only when no row has the id; a row found without a text name gives "".
std::string nombreDe(const std::vector<Json>& filas, const Json& id, const char* columna, const char* siNo) {
  for (const auto& f : filas)
    if (f.value("id", Json()) == id) return textoDeuda(f, columna);
  return siNo;
}

RespuestaRpc detalleDeuda(NubeLocal& nube, const Json& p) {
  if (!p.is_object()) return {400, Json{{"message", "parámetros inválidos"}}};
  const std::string empresa = p.value("p_empresa_id", ""), cliente = p.value("p_cliente_id", "");
  const std::string sede = p.value("p_sede_id", ""), desde = p.value("p_fecha_inicio", "");
  const auto pagos = nube.filas("ventas_pagos");
  const auto detalles = nube.filas("ventas_detalles");
  const auto productos = nube.filas("productos");
  const auto sedes = nube.filas("sedes");
  Json r = Json::array();
  for (const auto& f : nube.filas("ventas_facturas")) {
    if (textoDeuda(f, "empresa_id") != empresa || textoDeuda(f, "cliente_id") != cliente || textoDeuda(f, "sede_id") != sede)
      continue;
    if (numeroDeuda(f, "saldo_pendiente") <= 0 || f.value("estado_activo", true) != true) continue;
    // Compared as text, which follows the calendar for YYYY-MM-DD. The start is cut to its date,
    // so a sale at any hour of the first day counts; an empty start lets all dates through.
    if (textoDeuda(f, "fecha_venta") < desde.substr(0, 10)) continue;
    Json abonos = Json::array(), lineas = Json::array();
    for (const auto& pg : pagos)
      if (pg.value("factura_id", Json()) == f["id"])
        abonos.push_back({{"id", pg.value("id", Json())},
                          {"tipo_pago", pg.value("tipo_pago", Json())},
                          {"monto", pg.value("monto", Json(0))},
                          {"fecha_pago", pg.value("fecha_pago", Json())}});
    for (const auto& d : detalles)
      if (d.value("factura_id", Json()) == f["id"])
        lineas.push_back({{"cantidad", d.value("cantidad", Json(0))},
                          {"producto", nombreDe(productos, d.value("producto_id", Json()), "nombre", "Producto")},
                          {"precio_unitario", d.value("precio_unitario", Json(0))}});
    r.push_back({{"id_factura", f["id"]},
                 {"numero_documento", f.value("numero_documento", Json(""))},
                 {"numero_orden", f.value("numero_orden", Json())},
                 {"fecha_venta", f.value("fecha_venta", Json(""))},
                 {"total_factura", f.value("total", Json(0))},
                 {"saldo_pendiente", f.value("saldo_pendiente", Json(0))},
                 {"sede_nombre", nombreDe(sedes, f.value("sede_id", Json()), "nombre_sede", "")},
                 {"abonos_detalle", abonos},
                 {"productos_detalle", lineas}});
  }
  return {200, r};
}

// The payment's own id (`p_idempotency_key`) makes a repeat harmless: it
// answers as the first call did and pays nothing more. The balance is the
// invoice's own, lowered by the amount, never below 0.
RespuestaRpc registrarAbono(NubeLocal& nube, const Json& p) {
  if (!p.is_object()) return {400, Json{{"message", "parámetros inválidos"}}};
  const std::string clave = p.value("p_idempotency_key", ""), factura = p.value("p_factura_id", "");
  const std::string empresa = p.value("p_empresa_id", "");
  const double monto = p.value("p_monto_usd", 0.0);
  if (clave.empty() || monto <= 0) return {400, Json{{"message", "abono inválido"}}};
  // The answer when the invoice is not found: status 200 with `ok` false, kept when the edit
  // returns early.
  RespuestaRpc r{200, Json{{"ok", false}, {"error", "factura no encontrada"}}};
  nube.editarTablas({"ventas_facturas", "ventas_pagos"}, [&](std::vector<Tabla*>& t) {
    auto& facturas = *t[0];
    auto& pagos = *t[1];
    std::optional<std::size_t> pos;
    // The company must match as well, so another company's invoice counts as not found.
    for (auto k : facturas.candidatas({"id"}, {Json(factura)}))
      if (textoDeuda(facturas.fila(k), "id") == factura && textoDeuda(facturas.fila(k), "empresa_id") == empresa) pos = k;
    if (!pos) return;
    // A repeat needs the same key on the same invoice; it gets the balance as it stands now and
    // writes nothing.
    for (auto k : pagos.candidatas({"id_pos"}, {Json(clave)}))
      if (textoDeuda(pagos.fila(k), "id_pos") == clave && textoDeuda(pagos.fila(k), "factura_id") == factura) {
        r = {200, Json{{"ok", true}, {"saldo_pendiente", facturas.fila(*pos).value("saldo_pendiente", Json(0))}}};
        return;
      }
    Json f = facturas.fila(*pos);
    // Rounded to cents so binary fractions do not pile up: 20.50 less 5.25 leaves 15.25 and state
    // 2; 10 less 12 gives -2, which becomes 0 and state 1.
    double saldo = std::round((numeroDeuda(f, "saldo_pendiente") - monto) * 100) / 100;
    if (saldo < 0.01) saldo = 0;
    f["saldo_pendiente"] = saldo;
    f["estado_pago"] = saldo > 0 ? 2 : 1;
    facturas.cambiar(*pos, std::move(f));
    // `id_pos` holds the key the repeat check above looks for, so it must be stored with the
    // payment.
    pagos.agregar(Json{{"id", "abono-" + clave},
                       {"empresa_id", empresa},
                       {"factura_id", factura},
                       {"id_pos", clave},
                       {"tipo_pago", p.value("p_metodo_pago", Json(""))},
                       {"monto", monto},
                       {"tasa_cambio", p.value("p_tasa_cambio", Json(1))},
                       {"fecha_pago", p.value("p_fecha_pago", Json(""))},
                       {"referencia", p.value("p_referencia", Json())}});
    r = {200, Json{{"ok", true}, {"saldo_pendiente", saldo}}};
  });
  return r;
}

}  // namespace

// The handlers keep a reference to `nube`, which must stay alive while they can be called.
void registrarRpcDeudas(NubeLocal& nube) {
  nube.registrarRpc("get_detalle_deuda_cliente",
                    [&nube](const Json& p, const Solicitud&) { return detalleDeuda(nube, p); });
  nube.registrarRpc("registrar_abono_seguro", [&nube](const Json& p, const Solicitud&) { return registrarAbono(nube, p); });
}

}  // namespace tarvo::nube_local
