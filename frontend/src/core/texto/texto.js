// Small text helpers the screens share.

// A value as trimmed text; null and undefined are the empty text.
export const recortar = (valor) => String(valor ?? '').trim();

// The number a sale of a till is known by, as its receipt prints it: the
// first eight characters of its id in capitals ("c75f16cc-bd8…" reads
// "C75F16CC").
export const numeroVenta = (id) => recortar(id).slice(0, 8).toUpperCase();

// What a failure says: a rejected text as it came, else its message; the
// default when that is empty.
export const textoDeError = (e, porDefecto) => (typeof e === 'string' ? e : e?.message) || porDefecto;

// A table's label: "5" reads "Mesa 5", and a name already typed as
// "Mesa 5" (any case) is not prefixed twice.
export const etiquetaMesa = (mesa) => {
  const m = recortar(mesa);
  return /^mesa\b/i.test(m) ? m : `Mesa ${m}`;
};
