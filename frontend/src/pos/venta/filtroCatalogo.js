// The grid's filter over a large catalogue: each product's folded texts are
// made once per catalogue, and a search that only grows narrows the last
// result instead of the whole list.
import { normalizarBusqueda } from '../../core/busqueda/busqueda.js';
import { recortar } from '../../core/texto/texto.js';

export const TODOS = 'Todos';

// A product's category: the first word of its trimmed name.
export const categoriaDe = (nombre) => recortar(nombre).split(/\s/)[0];

export function categoriasDe(catalogo) {
  const vistas = new Set();
  for (const p of catalogo) {
    const c = categoriaDe(p.nombre);
    if (c) vistas.add(c);
  }
  return [TODOS, ...vistas];
}

// Name, barcode and group folded, apart so that a search never matches
// across two of them.
const SEPARADOR = '\u0001';
function textoDe(p) {
  return [p.nombre, p.codigo_barras, p.grupo_similar]
    .filter((t) => t != null)
    .map(normalizarBusqueda)
    .join(SEPARADOR);
}

// `filtrar(categoria, texto)` gives the filtered products, in catalogue order.
export function crearFiltro(catalogo) {
  const filas = catalogo.map((p) => ({ p, categoria: categoriaDe(p.nombre), texto: textoDe(p) }));
  let ultimo = null;
  return function filtrar(categoria = TODOS, texto = '') {
    const consulta = normalizarBusqueda(texto);
    if (ultimo && ultimo.categoria === categoria && ultimo.consulta === consulta) return ultimo.productos;
    const desde = ultimo && ultimo.categoria === categoria && consulta.startsWith(ultimo.consulta) ? ultimo.filas : filas;
    const quedan = desde.filter((f) => (categoria === TODOS || f.categoria === categoria) && (consulta === '' || f.texto.includes(consulta)));
    ultimo = { categoria, consulta, filas: quedan, productos: quedan.map((f) => f.p) };
    return ultimo.productos;
  };
}

// Lookups the cart needs on every render, made once per catalogue: a
// product by id, and how many others share its similar-products group.
export function indexarCatalogo(catalogo) {
  const porId = new Map();
  const grupos = new Map();
  for (const p of catalogo) {
    if (!porId.has(p.producto_id)) porId.set(p.producto_id, p);
    const g = recortar(p.grupo_similar).toLowerCase();
    if (g) grupos.set(g, (grupos.get(g) ?? 0) + 1);
  }
  return {
    productoDe: (id) => porId.get(id),
    contarSimilares: (p) => {
      const g = recortar(p?.grupo_similar).toLowerCase();
      return g ? Math.max(0, (grupos.get(g) ?? 0) - 1) : 0;
    },
  };
}
