/*
 * Reads cart lines and payments from JSON, with one reader for each type behind two ways in. The
 * list functions return a Resultado with the error, while the from_json overloads, whose signature
 * leaves no room for one, throw it.
 */
#include "pos/registros/item_carrito.h"

namespace tarvo::pos {

Resultado<ItemCarrito> leerItemCarrito(const Json& j) {
  ItemCarrito i;
  puente::LectorJson l(j);
  l.texto("id", i.id);
  l.texto("producto_id", i.producto_id);
  l.texto("nombre", i.nombre);
  l.numero("cantidad", i.cantidad);
  l.numero("precio_unitario", i.precio_unitario);
  l.numero("descuento", i.descuento);
  l.logico("impreso_cocina", i.impreso_cocina);
  l.entero("ronda", i.ronda);
  l.texto("comentario", i.comentario);
  l.texto("categoria_nombre", i.categoria_nombre);
  l.texto("lista_precio_id", i.lista_precio_id);
  l.texto("lista_precio_nombre", i.lista_precio_nombre);
  l.logico("lista_manual", i.lista_manual);
  l.logico("es_promo", i.es_promo);
  // Kept optional so that a line without a custom price stays distinct from one priced at 0.
  l.numeroOpcional("precio_custom", i.precio_custom);
  // Checked before the object is handed over, as a failed read may leave it half filled.
  if (l.error()) return fallo(*l.error());
  return i;
}

Resultado<Pago> leerPago(const Json& j) {
  Pago p;
  puente::LectorJson l(j);
  l.texto("tipo_pago", p.tipo_pago);
  l.numero("monto", p.monto);
  l.texto("referencia", p.referencia);
  l.texto("cuenta_receptora_alias", p.cuenta_receptora_alias);
  l.texto("comprobante_url", p.comprobante_url);
  l.logico("verificado", p.verificado);
  l.logico("es_monto_manual", p.es_monto_manual);
  if (l.error()) return fallo(*l.error());
  return p;
}

Resultado<std::vector<ItemCarrito>> leerItemsCarrito(const Json& j) {
  return puente::leerLista<ItemCarrito>(j, "línea", leerItemCarrito);
}

Resultado<std::vector<Pago>> leerPagos(const Json& j) { return puente::leerLista<Pago>(j, "pago", leerPago); }

// The assignment comes after the read has succeeded, so a throw leaves the caller's object as it
// was.
void from_json(const Json& j, ItemCarrito& i) { i = puente::valorOLanzar(leerItemCarrito(j)); }

void from_json(const Json& j, Pago& p) { p = puente::valorOLanzar(leerPago(j)); }

}  // namespace tarvo::pos
