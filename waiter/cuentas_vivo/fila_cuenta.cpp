/*
 * Turns an open account, already read by the caller, into the JSON row for the cloud, with no
 * database or network access. filaCuentaVivo puts the order lines first and the payments after
 * them in a single `detalles` array, and pagoRepartidor scans that array for delivery words to
 * work out the fee. asignacionDelivery works from the finished row, not from the account, so its
 * name and amounts repeat what the row already says.
 */
#include "waiter/cuentas_vivo/fila_cuenta.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "core/dinero/dinero.h"
#include "core/texto/minusculas.h"
#include "platform/texto.h"

namespace tarvo::waiter {

namespace {

using JsonFila = nlohmann::ordered_json;

// Looked up as substrings of a lowercased name. The search compares bytes, so the accented
// spelling needs its own entry.
constexpr std::array<std::string_view, 6> kPalabrasDelivery = {"delivery", "despacho", "flete",
                                                               "envio",    "envío",    "transporte"};

// "$2.50" -> 2.5; anything that is not wholly a number -> 0.
double numeroDePalabra(std::string_view w) {
  while (!w.empty() && (w.front() == '$' || w.front() == ' ')) w.remove_prefix(1);
  while (!w.empty() && (w.back() == '$' || w.back() == ' ')) w.remove_suffix(1);
  if (w.empty()) return 0;
  double v = 0;
  auto [fin, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // from_chars is content with a numeric prefix, so the end check is what turns "2.5km" into 0.
  // "2,50" also stops at its comma and gives 0.
  if (ec != std::errc{} || fin != w.data() + w.size()) return 0;
  return v;
}

// The first word that reads as a positive number wins: "Delivery zona $2.50" passes over two words
// and gives 2.5.
double tarifaDeNombre(std::string_view nombre) {
  std::size_t i = 0;
  while (i < nombre.size()) {
    while (i < nombre.size() && nombre[i] == ' ') ++i;
    std::size_t j = nombre.find(' ', i);
    if (j == std::string_view::npos) j = nombre.size();
    // After trailing spaces `i` is already at the end and the word is empty, so there is nothing
    // to read.
    if (j > i) {
      double v = numeroDePalabra(nombre.substr(i, j - i));
      if (v > 0) return v;
    }
    i = j;
  }
  return 0;
}

}  // namespace

double tasaEfectivaVivo(double tasaBcvNube, double puntosAjuste) {
  // 36 with 1.5 points gives 37.5, 36 with -40 falls back to 36, and 0 with 0 gives 1. Without the
  // final 1, a missing rate would make the bolívar amounts 0.
  double t = tasaBcvNube + puntosAjuste > 0 ? tasaBcvNube + puntosAjuste : tasaBcvNube;
  return t > 0 ? t : 1;
}

std::string primerosCaracteres(std::string_view s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t vistos = 0; i < s.size(); ++i) {
    // Continuation bytes are not counted, so the cut lands on the first byte of the next
    // character: "Peñas" with n = 3 keeps the four bytes of "Peñ".
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (vistos++ == n) break;
  }
  return std::string(s.substr(0, i));
}

namespace {

// Counts by the same rule as primerosCaracteres, so the length test in numeroDocumentoVivo agrees
// with the cut that follows it.
std::size_t caracteres(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string numeroDocumentoVivo(const PedidoVivo& p) {
  if (auto m = recortar(p.mesa_identificador); !m.empty()) return m;
  if (auto n = recortar(p.nombre_eventual); !n.empty()) return n;
  if (caracteres(p.id) >= 8) return primerosCaracteres(p.id, 8);
  return {};
}

// The customer's name comes before the table here, the reverse of numeroDocumentoVivo: table "5"
// with name "Ana" gives number "5" and account name "Ana".
std::string nombreCuentaVivo(const PedidoVivo& p, std::string_view numeroDocumento) {
  if (auto n = recortar(p.nombre_eventual); !n.empty()) return n;
  if (!p.mesa_identificador.empty()) return "Mesa " + p.mesa_identificador;
  return "Orden " + std::string(numeroDocumento);
}

double pagoRepartidor(const JsonFila& detalles) {
  double tarifa = 0;
  for (const auto& d : detalles) {
    const std::string nombre = d.value("nombre", "");
    // The meta and payment entries that filaCuentaVivo adds have no "nombre", so they drop out
    // here and order lines alone can add to the fee.
    if (nombre.empty()) continue;
    const std::string bajo = minusculasUnicode(nombre);
    if (std::none_of(kPalabrasDelivery.begin(), kPalabrasDelivery.end(),
                     [&](std::string_view p) { return bajo.find(p) != std::string::npos; }))
      continue;
    const double total = d.value("total", 0.0);
    // What the line charges wins over the price in its name: "Delivery $3" adds 2 when its total
    // is 2, and 3 when its total is 0.
    tarifa += total > 0 ? total : tarifaDeNombre(nombre);
  }
  return tarifa;
}

JsonFila filaCuentaVivo(const CuentaVivo& c) {
  const PedidoVivo& p = c.pedido;
  JsonFila detalles = JsonFila::array();
  for (const auto& l : c.lineas) {
    // A discount larger than the line gives 0, not a negative amount: 2 x 3 - 10 becomes 0.
    const double total = std::max(0.0, l.cantidad * l.precio_unitario - l.descuento);
    JsonFila d;
    d["producto_id"] = l.producto_id;
    d["producto"] = l.nombre;
    d["nombre"] = l.nombre;
    d["cantidad"] = l.cantidad;
    d["precio_unitario"] = l.precio_unitario;
    d["descuento"] = l.descuento;
    d["total"] = total;
    d["total_bs"] = round2(c.tasa * total);
    d["tasa_efectiva"] = c.tasa;
    d["comentario"] = l.comentario;
    d["mesero_nombre"] = p.mesero_nombre;
    d["cliente_cedula"] = p.cliente_cedula;
    d["cliente_telefono"] = p.cliente_telefono;
    d["mesa_id"] = p.mesa_identificador;
    detalles.push_back(std::move(d));
  }
  // Keeps the rate in the row of an account without lines. It is tested before the payments are
  // appended, so they do not count as lines.
  if (detalles.empty()) detalles.push_back(JsonFila{{"tipo", "meta"}, {"tasa_efectiva", c.tasa}});
  for (std::size_t i = 0; i < c.pagos.size(); ++i) {
    const PagoVivo& g = c.pagos[i];
    JsonFila d;
    d["tipo"] = "meta_pago";
    d["metodo"] = g.metodo.empty() ? "Pago Móvil" : g.metodo;
    d["monto"] = g.monto;
    d["monto_usd"] = g.monto;
    d["moneda"] = "USD";
    d["referencia"] = g.referencia;
    d["cuenta_receptora_alias"] = g.cuenta_receptora_alias;
    d["comprobante_url"] = g.comprobante_url;
    d["validado_banco"] = g.verificado;
    d["datos_coinciden"] = true;
    // The tip is one sum for the whole account, so the last payment carries it and adding up the
    // entries counts it once: a tip of 2 over three payments goes out as 0, 0, 2.
    d["propina"] = i + 1 == c.pagos.size() ? p.propina : 0.0;
    d["hora"] = g.hora;
    d["mesero"] = p.mesero_nombre;
    detalles.push_back(std::move(d));
  }

  const std::string numero = numeroDocumentoVivo(p);
  JsonFila j;
  j["id"] = p.id;
  j["empresa_id"] = c.empresa_id;
  j["sede_id"] = c.sede_id;
  j["numero_documento"] = numero;
  j["nombre_cuenta"] = nombreCuentaVivo(p, numero);
  j["total"] = p.total;
  // Has to run before `detalles` is moved into the row below; after the move there would be no
  // entries left to scan.
  j["pago_repartidor"] = pagoRepartidor(detalles);
  j["fecha_apertura"] = c.fecha_apertura;
  j["actualizado_en"] = c.actualizado_en;
  j["detalles"] = std::move(detalles);
  j["estado_mesa"] = p.estado_mesa.empty() ? "ABIERTA" : p.estado_mesa;
  j["total_pagado"] = p.total_pagado;
  j["saldo_pendiente"] = p.saldo_pendiente;
  return j;
}

JsonFila asignacionDelivery(const JsonFila& fila) {
  // Used for both identifiers, so the assignment is numbered by the order id even when the row's
  // own numero_documento is a table.
  const std::string corto = primerosCaracteres(minusculasUnicode(fila.value("id", "")), 8);
  JsonFila a;
  a["id_pos"] = corto;
  a["numero_documento"] = corto;
  a["empresa_id"] = fila.value("empresa_id", "");
  a["sede_id"] = fila.value("sede_id", "");
  a["cliente_nombre"] = fila.value("nombre_cuenta", "");
  a["total"] = fila.value("total", 0.0);
  a["pago_repartidor"] = fila.value("pago_repartidor", 0.0);
  a["estado_delivery"] = "PENDIENTE";
  return a;
}

}  // namespace tarvo::waiter
