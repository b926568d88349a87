/*
 * Turns an order, its lines and its payments, all already read, into one JSON sale document, with
 * no database or network access of its own. documentoRehecho builds the header, the lines and the
 * payments, then works out the credit block from the payments just built, so that step must come
 * last. Missing lines or payments are replaced by synthetic ones that add up to the order's total.
 * Lines get new ids at each call, while a local payment keeps its own if it has one.
 */
#include "sync/salida/documento_rehecho.h"

#include <fmt/core.h>

#include <algorithm>

#include "core/dinero/dinero.h"
#include "platform/texto.h"
#include "pos/metodos_pago/metodo_credito.h"

namespace tarvo::sync::salida {

namespace {

using Doc = nlohmann::ordered_json;

// A balance within 5 cents of the total is the whole sale on credit.
constexpr double kToleranciaCreditoTotal = 0.05;
// Half a cent: a smaller debt would round to 0.00, so it counts as none.
constexpr double kMinimoAdeudado = 0.005;

// The first text that is not blank after trimming wins: the occasional name, then the table's
// identifier, then "Mesa".
std::string clienteRehecho(const PedidoLocal& p) {
  if (auto n = recortar(p.nombreEventual); !n.empty()) return n;
  if (auto m = recortar(p.mesaIdentificador); !m.empty()) return m;
  return "Mesa";
}

// For an order paid at the table the waiter stands as cashier and usuarioNombre is ignored.
std::string cajeroRehecho(const PedidoLocal& p) {
  if (p.estadoMesa == kPagadaEnMesa)
    return p.meseroNombre.empty() ? "Mesero (Pago en Mesa)" : fmt::format("Mesero: {}", p.meseroNombre);
  auto n = recortar(p.usuarioNombre);
  return n.empty() ? "Cajero POS" : n;
}

Doc facturaRehecha(const PedidoLocal& p, const std::string& fechaVenta, const std::string& sedeTerminal) {
  return Doc{{"id_pos", p.id},
             {"numero_documento", primerosCaracteres(p.id, 8)},
             {"tipo_documento", p.estadoMesa == kPagadaEnMesa ? kPagadaEnMesa : "VENTA"},
             {"fecha_venta", fechaVenta},
             {"total", p.total},
             {"descuento", p.descuento},
             {"tasa_bcv", p.tasaBCV},
             {"cajero_nombre", cajeroRehecho(p)},
             {"usuario_id", p.usuarioID},
             {"mesero_nombre", p.meseroNombre},
             {"propina", p.propina},
             {"sede_id", p.sedeID.empty() ? sedeTerminal : p.sedeID},
             {"cliente_id", p.clienteID},
             {"cliente_nombre", clienteRehecho(p)},
             {"cliente_cedula", p.clienteCedula},
             {"cliente_telefono", p.clienteTelefono}};
}

// Without lines, an order of 25.00 gets a single line of quantity 1 at 25.00, so the lines still
// add up to the sale; with a total of zero or less the result is JSON null.
Doc detallesRehechos(const PedidoLocal& p, const std::vector<LineaLocal>& lineas, const std::function<std::string()>& uuid) {
  if (lineas.empty()) {
    if (p.total <= 0) return nullptr;
    return Doc::array({Doc{{"id_pos", uuid()},
                           {"producto_id_pos", ""},
                           {"nombre_producto", "Venta POS Local"},
                           {"cantidad", 1},
                           {"precio_unitario", p.total},
                           {"total", p.total}}});
  }
  Doc r = Doc::array();
  for (const LineaLocal& l : lineas) {
    // A quantity of zero or less counts as 1: quantity 0 at 4.50 gives a line total of 4.50.
    const double cantidad = l.cantidad <= 0 ? 1 : l.cantidad;
    Doc d{{"id_pos", uuid()}};
    // Left out when empty, whereas producto_id_pos is written even as "".
    if (!l.productoID.empty()) d["producto_id"] = l.productoID;
    d["producto_id_pos"] = l.productoID;
    if (!l.nombre.empty()) d["nombre_producto"] = l.nombre;
    d["cantidad"] = cantidad;
    d["precio_unitario"] = l.precio;
    d["total"] = cantidad * l.precio;
    r.push_back(std::move(d));
  }
  return r;
}

// Also the base of a real local payment, to which pagosRehechos adds the optional fields.
Doc pagoSintetico(const std::string& id, const std::string& tipo, double monto) {
  return Doc{{"id_pos", id}, {"tipo_pago", tipo}, {"monto", monto}};
}

Doc pagosRehechos(const PedidoLocal& p, const std::vector<PagoLocal>& locales, double adeudado,
          const std::function<std::string()>& uuid) {
  Doc r = Doc::array();
  for (const PagoLocal& g : locales) {
    // Zero amounts are dropped, negative ones kept. If all are dropped, the synthetic payments
    // below take their place.
    if (g.monto == 0) continue;
    Doc d = pagoSintetico(g.id.empty() ? uuid() : g.id, g.tipo, g.monto);
    if (!g.referencia.empty()) d["referencia"] = g.referencia;
    if (!g.alias.empty()) d["cuenta_receptora_alias"] = g.alias;
    if (!g.comprobante.empty()) d["comprobante_url"] = g.comprobante;
    if (g.verificado) d["verificado"] = true;
    r.push_back(std::move(d));
  }
  const double t = p.total;
  if (r.empty() && t > 0) {
    // For a total of 100: 99.96 owed gives one credit payment of 100; 30 owed gives 70 in cash and
    // 30 on credit; nothing owed gives 100 in cash.
    if (adeudado >= t - kToleranciaCreditoTotal) {
      r.push_back(pagoSintetico(uuid(), "Crédito", t));
    } else if (adeudado > kMinimoAdeudado) {
      const double efectivo = std::max(0.0, round2(t - adeudado));
      if (efectivo > 0) r.push_back(pagoSintetico(uuid(), "EFECTIVO", efectivo));
      r.push_back(pagoSintetico(uuid(), "Crédito", adeudado));
    } else {
      r.push_back(pagoSintetico(uuid(), "EFECTIVO", t));
    }
  }
  // Null rather than an empty array, which is why documentoRehecho tests for an array before
  // adding up.
  return r.empty() ? Doc() : r;
}

}  // namespace

// Each step takes one lead byte and then its continuation bytes (10xxxxxx), so no character is cut
// in half: the first 2 characters of "ñandú" are 3 bytes. A shorter text comes back whole.
std::string primerosCaracteres(const std::string& s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t c = 0; c < n && i < s.size(); ++c) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

nlohmann::ordered_json documentoRehecho(const PedidoLocal& p, const std::vector<LineaLocal>& lineas,
                                        const std::vector<PagoLocal>& locales, double adeudado,
                                        const std::string& fechaVenta, const std::string& sedeTerminal,
                                        const std::function<std::string()>& uuid) {
  Doc doc{{"factura", facturaRehecha(p, fechaVenta, sedeTerminal)},
          {"detalles", detallesRehechos(p, lineas, uuid)},
          {"pagos", pagosRehechos(p, locales, adeudado, uuid)}};
  double credito = 0;
  if (doc["pagos"].is_array())
    for (const auto& g : doc["pagos"])
      if (pos::esMetodoCredito(g["tipo_pago"].get<std::string>())) credito += g["monto"].get<double>();
  // Both figures may describe the same debt, so the larger is taken, not the sum: 30 owed with 20
  // in credit payments gives 30; none owed with a credit payment of 25 gives 25.
  const double monto = std::max(adeudado, credito);
  if (monto >= kMinimoAdeudado)
    doc["credito"] = Doc{{"monto_adeudado", round2(monto)}, {"nombre_cliente", doc["factura"]["cliente_nombre"]}};
  return doc;
}

}  // namespace tarvo::sync::salida
