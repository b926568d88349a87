// A unit price typed by the cashier for an editable product.
import { recortar } from '../../core/texto/texto.js';

// The typed text as a price, or null when it is no number or below 0.
export function leerPrecioTecleado(texto) {
  const t = recortar(texto);
  if (t === '') return null;
  const n = Number(t);
  return Number.isFinite(n) && n >= 0 ? n : null;
}

// Every unsent line of the product takes the price, off any list; sent
// lines keep theirs. An invalid price changes nothing.
export function fijarPrecioCustom(estado, productoId, texto) {
  const precio = leerPrecioTecleado(texto);
  if (precio === null) return estado;
  return {
    ...estado,
    carrito: estado.carrito.map((l) => (l.producto_id === productoId && !l.impreso_cocina
      ? { ...l, precio_unitario: precio, precio_custom: precio, lista_precio_id: '', lista_precio_nombre: '', lista_manual: false, lista_origen: 'custom' }
      : l)),
  };
}
