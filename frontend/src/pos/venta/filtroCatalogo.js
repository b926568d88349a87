// The grid's filter over a large catalogue. Each product's folded texts are
// made once per catalogue (on the first search, or while the counter is
// idle), and a search that only grows narrows the last result instead of
// the whole list.
import { normalizarBusqueda } from '../../core/busqueda/busqueda.js';
import { recortar } from '../../core/texto/texto.js';

export const TODOS = 'Todos';

const BLANCO = /\s/;

// A product's category: the first word of its trimmed name.
export function categoriaDe(nombre) {
  const t = recortar(nombre);
  const i = t.search(BLANCO);
  return i < 0 ? t : t.slice(0, i);
}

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
  let t = normalizarBusqueda(p.nombre);
  if (p.codigo_barras != null) t += SEPARADOR + normalizarBusqueda(p.codigo_barras);
  if (p.grupo_similar) t += SEPARADOR + normalizarBusqueda(p.grupo_similar);
  return t;
}

// `filtrar(categoria, texto)` gives the filtered products, in catalogue
// order; `preparar()` folds the texts ahead of the first search.
// The folded rows are kept per catalogue, so the F3 search's own filter
// shares the grid's.
const FILAS = new WeakMap();
function filasDe(catalogo) {
  let filas = FILAS.get(catalogo);
  if (!filas) {
    filas = catalogo.map((p) => ({ p, categoria: categoriaDe(p.nombre), texto: textoDe(p) }));
    FILAS.set(catalogo, filas);
  }
  return filas;
}

export function crearFiltro(catalogo) {
  const preparar = () => filasDe(catalogo);
  let ultimo = null;
  const filtrar = (categoria = TODOS, texto = '') => {
    const consulta = normalizarBusqueda(texto);
    if (categoria === TODOS && consulta === '') return catalogo;
    if (ultimo && ultimo.categoria === categoria && ultimo.consulta === consulta) return ultimo.productos;
    const desde = ultimo && ultimo.categoria === categoria && consulta.startsWith(ultimo.consulta) ? ultimo.filas : preparar();
    const quedan = desde.filter((f) => (categoria === TODOS || f.categoria === categoria) && (consulta === '' || f.texto.includes(consulta)));
    ultimo = { categoria, consulta, filas: quedan, productos: quedan.map((f) => f.p) };
    return ultimo.productos;
  };
  return { filtrar, preparar };
}

// Lookups the cart needs on every render, made once per catalogue: how many
// others share a product's similar-products group, and a product by id
// (that map only once a cart line asks).
export function indexarCatalogo(catalogo) {
  const grupos = new Map();
  for (const p of catalogo) {
    if (!p.grupo_similar) continue;
    const g = recortar(p.grupo_similar).toLowerCase();
    if (g) grupos.set(g, (grupos.get(g) ?? 0) + 1);
  }
  let porId = null;
  return {
    productoDe: (id) => {
      if (!porId) {
        porId = new Map();
        for (const p of catalogo) if (!porId.has(p.producto_id)) porId.set(p.producto_id, p);
      }
      return porId.get(id);
    },
    contarSimilares: (p) => {
      if (!p?.grupo_similar) return 0;
      const g = recortar(p.grupo_similar).toLowerCase();
      return g ? Math.max(0, (grupos.get(g) ?? 0) - 1) : 0;
    },
  };
}
