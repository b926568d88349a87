// A stand-in for the cloud client in the page's tests: each table answers
// its rows, an error, or a promise of its rows (one that never settles is a
// cloud that never answers); every query and channel is recorded.
export function nubeFalsa(tablas = {}) {
  const consultas = [];
  const canales = [];
  const vivos = new Map();
  const cliente = {
    consultas,
    canales,
    from(tabla) {
      const q = { tabla, select: '', filtros: [] };
      consultas.push(q);
      const b = {
        select(c) { q.select = c; return b; },
        // An upsert replaces the row of the same key; a delete is recorded.
        upsert(fila, { onConflict = 'id' } = {}) {
          q.upsert = { fila, onConflict };
          tablas[tabla] = [...(tablas[tabla] ?? []).filter((f) => f[onConflict] !== fila[onConflict]), fila];
          return b;
        },
        delete() { q.borrar = true; return b; },
        then(ok, mal) {
          const t = tablas[tabla];
          if (typeof t?.then === 'function') return t.then((data) => ({ data, error: null })).then(ok, mal);
          const r = t instanceof Error ? { data: null, error: { message: t.message } } : { data: t ?? [], error: null };
          return Promise.resolve(r).then(ok, mal);
        },
      };
      for (const op of ['eq', 'is', 'gte', 'lte', 'in', 'order', 'limit']) {
        b[op] = (...args) => { q.filtros.push([op, ...args]); return b; };
      }
      return b;
    },
    // As the real client: a channel of a name still being removed (its
    // removal waits for the server's answer) is handed back as it is.
    channel(nombre) {
      const vivo = vivos.get(nombre);
      if (vivo) return vivo;
      const c = { nombre, oyentes: [], quitado: false };
      canales.push(c);
      const k = {
        on(tipo, filtro, fn) { c.oyentes.push({ tipo, filtro, fn }); return k; },
        // The client's status calls ("SUBSCRIBED"…) are the test's to make.
        subscribe(alEstado) { c.alEstado = alEstado; return k; },
        c,
      };
      vivos.set(nombre, k);
      return k;
    },
    removeChannel(k) {
      return new Promise((r) => setTimeout(r, 0)).then(() => {
        k.c.quitado = true;
        if (vivos.get(k.c.nombre) === k) vivos.delete(k.c.nombre);
        return 'ok';
      });
    },
    leidas: (tabla) => consultas.filter((q) => q.tabla === tabla).length,
    escritas: (tabla) => consultas.filter((q) => q.tabla === tabla && q.upsert).map((q) => q.upsert),
  };
  return cliente;
}
