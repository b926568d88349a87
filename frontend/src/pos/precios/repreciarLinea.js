import { esPrecioCustom, resolverPrecio } from './resolverPrecio.js';

export const ELECCION_AUTOMATICA = '__AUTO__';

// Lines whose price is settled: sent to the kitchen, promotions and prices
// typed by the cashier.
export function precioFijo(linea) {
  return Boolean(linea.impreso_cocina) || Boolean(linea.es_promo) || esPrecioCustom(linea.precio_custom);
}

export const listasUsables = (estado) => (estado.listasPrecios?.length ?? 0) > 0;

// The line repriced against the counter's state. `opciones` may bring a new
// quantity, a replacement product, a manual choice (a list id, '' for the
// base price, or ELECCION_AUTOMATICA to drop the one the line has) and the
// cart-wide or customer list to use instead of the state's.
export function repreciarLinea(linea, estado, opciones = {}) {
  const cantidad = opciones.cantidad !== undefined ? opciones.cantidad : linea.cantidad;
  if (!listasUsables(estado) || precioFijo(linea)) return { ...linea, cantidad };

  const producto = opciones.producto ?? estado.catalogo?.find((p) => p.producto_id === linea.producto_id);
  const precioBase = producto?.precio_venta ?? linea.precio_unitario;

  let eleccion;
  if (opciones.eleccion === ELECCION_AUTOMATICA) eleccion = undefined;
  else if (opciones.eleccion !== undefined) eleccion = opciones.eleccion ?? '';
  else if (linea.lista_manual) eleccion = linea.lista_precio_id ?? '';

  const r = resolverPrecio({
    precioBase,
    cantidad,
    aplicaListas: producto?.aplica_listas_precios !== false,
    listas: estado.listasPrecios,
    preciosListas: producto?.precios_listas,
    preciosMinimos: producto?.precios_minimos,
    eleccionManual: eleccion,
    listaGlobalId: opciones.listaGlobalId !== undefined ? opciones.listaGlobalId : estado.listaGlobalId,
    listaClienteId: opciones.listaClienteId !== undefined ? opciones.listaClienteId : estado.listaClienteId,
    esPromo: linea.es_promo,
    precioCustom: linea.precio_custom,
  });

  const nueva = {
    ...linea,
    cantidad,
    precio_unitario: r.precio,
    // The cart sends empty text for "no list", as the back end reads it.
    lista_precio_id: r.listaId ?? '',
    lista_precio_nombre: r.listaNombre ?? '',
    lista_origen: r.origen,
    lista_manual: eleccion !== undefined,
  };
  const importe = nueva.precio_unitario * (Number(cantidad) || 0);
  if (nueva.descuento_tipo === 'monto' && Number(nueva.descuento_valor) > importe) nueva.descuento_valor = importe;
  return nueva;
}
