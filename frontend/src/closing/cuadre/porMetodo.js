// The live rows of each listed method in one pass over the count, each
// method's list kept as it was when none of its rows changed, so that a key
// typed in one card leaves the other cards' tables alone.
const mismas = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

export function filasPorMetodo(filas, metodos, kit, anterior = new Map()) {
  const r = new Map(metodos.map((m) => [m.id, []]));
  const destinos = new Map();
  for (const f of filas) {
    if (f._deleted) continue;
    let d = destinos.get(f.metodo);
    if (!d) {
      d = metodos.filter((m) => kit.mismoMetodo(f.metodo, m.id)).map((m) => r.get(m.id));
      destinos.set(f.metodo, d);
    }
    for (const lista of d) lista.push(f);
  }
  for (const [id, lista] of r) {
    const antes = anterior.get(id);
    if (antes && mismas(antes, lista)) r.set(id, antes);
  }
  return r;
}

// A key changes one row in place: when the count keeps its length and every
// changed row keeps its id, method and liveness, only the lists holding those
// rows are renewed, without grouping the whole count again.
function enSuSitio(filas, previo, metodos) {
  if (!previo || previo.metodos !== metodos || previo.filas.length !== filas.length) return null;
  const cambiadas = [];
  for (let i = 0; i < filas.length; i++) {
    const a = previo.filas[i];
    const b = filas[i];
    if (a === b) continue;
    if (a.id !== b.id || a.metodo !== b.metodo || Boolean(a._deleted) !== Boolean(b._deleted)) return null;
    if (!a._deleted) cambiadas.push([a, b]);
  }
  const r = new Map(previo.grupos);
  for (const [a, b] of cambiadas) {
    for (const [id, lista] of r) {
      const k = lista.indexOf(a);
      if (k < 0) continue;
      const nueva = lista === previo.grupos.get(id) ? lista.slice() : lista;
      nueva[k] = b;
      r.set(id, nueva);
    }
  }
  return r;
}

// `previo`: what the last call gave.
export function agruparPorMetodo(filas, metodos, kit, previo = null) {
  const grupos = enSuSitio(filas, previo, metodos) ?? filasPorMetodo(filas, metodos, kit, previo?.grupos);
  return { filas, metodos, grupos };
}
