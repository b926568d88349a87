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
