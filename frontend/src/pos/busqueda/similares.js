// Similar products by group, indexed once per catalogue so the search pane
// finds a product's alternatives without walking the whole list.
import { recortar } from '../../core/texto/texto.js';
import { dos } from '../venta/formato.js';

const INDICES = new WeakMap();
const grupoDe = (p) => recortar(p?.grupo_similar).toLowerCase();

function indiceDe(catalogo) {
  let indice = INDICES.get(catalogo);
  if (!indice) {
    indice = new Map();
    for (const p of catalogo) {
      const g = grupoDe(p);
      if (!g) continue;
      if (!indice.has(g)) indice.set(g, []);
      indice.get(g).push(p);
    }
    INDICES.set(catalogo, indice);
  }
  return indice;
}

// The other products of the product's group; none without a group.
export function alternativasDe(catalogo, producto) {
  const g = grupoDe(producto);
  if (!g) return [];
  return (indiceDe(catalogo).get(g) ?? []).filter((p) => p.producto_id !== producto.producto_id);
}

export const MISMO_PRECIO = 0.005;

// An alternative's price against the line's unit price.
export function textoDiferencia(precio, actual) {
  const d = (Number(precio) || 0) - (Number(actual) || 0);
  if (Math.abs(d) < MISMO_PRECIO) return 'Mismo precio';
  return d > 0 ? `+$${dos(d)}` : `Ahorro -$${dos(-d)}`;
}

// A 13-character query of "2" and a digit is a weighed label.
export function esCodigoPesado(texto) {
  const t = recortar(texto);
  return t.length === 13 && /^2\d/.test(t);
}
