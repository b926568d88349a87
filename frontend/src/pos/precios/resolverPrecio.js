import { precioEnLista } from './precioEnLista.js';
import { pround } from './redondeo.js';

export const esPrecioCustom = (v) => typeof v === 'number' && Number.isFinite(v);

// Which price a cart line takes, and why (`origen`): the first rule that
// applies decides.
//
// `eleccionManual`: undefined when the cashier chose nothing for the line,
// '' or null for the base price chosen by hand, else a list id.
export function resolverPrecio({
  precioBase,
  cantidad,
  aplicaListas = true,
  listas = [],
  preciosListas,
  preciosMinimos,
  eleccionManual,
  listaGlobalId,
  listaClienteId,
  esPromo = false,
  precioCustom,
}) {
  const base = pround(Math.max(0, Number(precioBase) || 0));
  const sinLista = (origen) => ({ precio: base, listaId: null, listaNombre: null, origen });
  const conLista = (lista, precio, origen) => ({ precio, listaId: lista.id, listaNombre: lista.nombre, origen });
  const precioDe = (lista) => precioEnLista(precioBase, lista, preciosListas?.[lista.id]);

  if (esPromo) return sinLista('promo');
  if (esPrecioCustom(precioCustom)) {
    return { precio: pround(Math.max(0, precioCustom)), listaId: null, listaNombre: null, origen: 'custom' };
  }
  const activas = (listas || []).filter((l) => l && l.estado_activo !== false);
  if (aplicaListas === false || activas.length === 0) return sinLista('base');
  const activa = (id) => (id ? activas.find((l) => l.id === id) : undefined);

  if (eleccionManual !== undefined) {
    if (eleccionManual == null || eleccionManual === '') {
      return { precio: base, listaId: '', listaNombre: 'Precio Base', origen: 'manual_base' };
    }
    const lista = activa(eleccionManual);
    return lista ? conLista(lista, precioDe(lista), 'manual') : sinLista('base');
  }

  const volumen = candidatoVolumen(activas, cantidad, preciosMinimos, precioDe);

  const elegidaId = listaGlobalId || listaClienteId;
  const elegida = activa(elegidaId);
  if (elegida) {
    const precio = precioDe(elegida);
    if (volumen && volumen.lista.id !== elegida.id && volumen.precio < precio) {
      return conLista(volumen.lista, volumen.precio, 'volumen');
    }
    return conLista(elegida, precio, listaGlobalId ? 'global' : 'cliente');
  }
  // A cart-wide list that is not active falls through here, never to the
  // customer's list.
  return volumen ? conLista(volumen.lista, volumen.precio, 'volumen') : sinLista('base');
}

// The list whose minimum quantity the line reaches: the highest minimum,
// then the lower price, then the earlier list. A minimum counts only from 2.
function candidatoVolumen(activas, cantidad, preciosMinimos, precioDe) {
  const q = Math.max(0, Number(cantidad) || 0);
  let mejor = null;
  for (const lista of activas) {
    const propio = preciosMinimos?.[lista.id];
    const minimo = Number(propio != null ? propio : lista.cantidad_minima);
    if (!Number.isFinite(minimo) || minimo < 2 || q < minimo) continue;
    const precio = precioDe(lista);
    if (!mejor || minimo > mejor.minimo || (minimo === mejor.minimo && precio < mejor.precio)) {
      mejor = { lista, minimo, precio };
    }
  }
  return mejor;
}
