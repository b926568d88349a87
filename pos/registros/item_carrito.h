#pragma once
// The two records that travel with every sale and open account: one order
// line and one payment line, as the page's cart sends them and as stored
// lines and payments are read back.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/puente/lector_json.h"
#include "platform/resultado.h"

namespace tarvo::pos {

using puente::Json;

struct ItemCarrito {
  std::string id;  // the cart's line id; a finished sale stores lines under new ids
  std::string producto_id;
  std::string nombre;
  double cantidad = 0;  // negative on refund lines
  double precio_unitario = 0;
  double descuento = 0;  // of the whole line, in dollars
  bool impreso_cocina = false;
  int64_t ronda = 0;
  std::string comentario;
  // Carried for the cart and the kitchen routing; never stored.
  std::string categoria_nombre;
  std::string lista_precio_id;
  std::string lista_precio_nombre;
  bool lista_manual = false;
  bool es_promo = false;
  std::optional<double> precio_custom;

  bool operator==(const ItemCarrito&) const = default;
};

struct Pago {
  std::string tipo_pago;  // the method's name, as shown to the cashier
  double monto = 0;       // dollars
  std::string referencia;
  std::string cuenta_receptora_alias;
  std::string comprobante_url;
  bool verificado = false;
  bool es_monto_manual = false;

  bool operator==(const Pago&) const = default;
};

// Lenient reads; a member of the wrong type is an error naming the field.
Resultado<ItemCarrito> leerItemCarrito(const Json& j);
Resultado<Pago> leerPago(const Json& j);
// Lists, with the failing element's position in the error ("línea 2: ...").
Resultado<std::vector<ItemCarrito>> leerItemsCarrito(const Json& j);
Resultado<std::vector<Pago>> leerPagos(const Json& j);

// For operations that take the records as arguments: throws puente::DatoInvalido.
void from_json(const Json& j, ItemCarrito& i);
void from_json(const Json& j, Pago& p);

// Empty members are left out, field by field: `impreso_cocina` and
// `comentario` are always written, `id` only when not empty, `precio_custom`
// whenever present (0 included). Keys in field order with ordered_json.
template <class J>
void to_json(J& j, const ItemCarrito& i) {
  j = J::object();
  if (!i.id.empty()) j["id"] = i.id;
  j["producto_id"] = i.producto_id;
  j["nombre"] = i.nombre;
  j["cantidad"] = i.cantidad;
  j["precio_unitario"] = i.precio_unitario;
  if (i.descuento != 0) j["descuento"] = i.descuento;
  j["impreso_cocina"] = i.impreso_cocina;
  if (i.ronda != 0) j["ronda"] = i.ronda;
  j["comentario"] = i.comentario;
  if (!i.categoria_nombre.empty()) j["categoria_nombre"] = i.categoria_nombre;
  if (!i.lista_precio_id.empty()) j["lista_precio_id"] = i.lista_precio_id;
  if (!i.lista_precio_nombre.empty()) j["lista_precio_nombre"] = i.lista_precio_nombre;
  if (i.lista_manual) j["lista_manual"] = true;
  if (i.es_promo) j["es_promo"] = true;
  if (i.precio_custom) j["precio_custom"] = *i.precio_custom;
}

template <class J>
void to_json(J& j, const Pago& p) {
  j = J::object();
  j["tipo_pago"] = p.tipo_pago;
  j["monto"] = p.monto;
  if (!p.referencia.empty()) j["referencia"] = p.referencia;
  if (!p.cuenta_receptora_alias.empty()) j["cuenta_receptora_alias"] = p.cuenta_receptora_alias;
  if (!p.comprobante_url.empty()) j["comprobante_url"] = p.comprobante_url;
  if (p.verificado) j["verificado"] = true;
  if (p.es_monto_manual) j["es_monto_manual"] = true;
}

}  // namespace tarvo::pos
