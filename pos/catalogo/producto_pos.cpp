/*
 * Converts a product to and from the bridge's JSON under the same keys both ways, so a renamed key
 * must change in to_json and leerProductoPOS together.
 */
#include "pos/catalogo/producto_pos.h"

namespace tarvo::pos {

void to_json(Json& j, const ProductoPOS& p) {
  // Member by member: a braced list would build each pair as an array first,
  // and the catalogue writes tens of thousands of these per load.
  j = Json::object();
  j["producto_id"] = p.producto_id;
  j["nombre"] = p.nombre;
  j["codigo_barras"] = p.codigo_barras;
  j["precio_venta"] = p.precio_venta;
  j["precio_modificable"] = p.precio_modificable;
  j["aplica_listas_precios"] = p.aplica_listas_precios;
  j["notas_preparacion"] = p.notas_preparacion;
  // Unlike the two price maps, stock is written even without a value, as null.
  j["stock"] = p.stock ? Json(*p.stock) : Json(nullptr);
  j["grupo_similar"] = p.grupo_similar;
  if (!p.precios_listas.empty()) j["precios_listas"] = p.precios_listas;
  if (!p.precios_minimos.empty()) j["precios_minimos"] = p.precios_minimos;
}

// The reader is asked for an error once, after all fields, so a partly filled product is never
// returned.
Resultado<ProductoPOS> leerProductoPOS(const Json& j) {
  ProductoPOS r;
  puente::LectorJson l(j);
  l.texto("producto_id", r.producto_id);
  l.texto("nombre", r.nombre);
  l.texto("codigo_barras", r.codigo_barras);
  l.numero("precio_venta", r.precio_venta);
  l.logico("precio_modificable", r.precio_modificable);
  l.logico("aplica_listas_precios", r.aplica_listas_precios);
  l.textos("notas_preparacion", r.notas_preparacion);
  l.numeroOpcional("stock", r.stock);
  l.texto("grupo_similar", r.grupo_similar);
  l.numerosPorClave("precios_listas", r.precios_listas);
  l.numerosPorClave("precios_minimos", r.precios_minimos);
  if (l.error()) return fallo(*l.error());
  return r;
}

// Adapter for nlohmann's conversions, which have no error result to return: valorOLanzar turns the
// failed Resultado into an exception.
void from_json(const Json& j, ProductoPOS& p) { p = puente::valorOLanzar(leerProductoPOS(j)); }

}  // namespace tarvo::pos
