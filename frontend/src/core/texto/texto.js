// Small text helpers the screens share.

// A value as trimmed text; null and undefined are the empty text.
export const recortar = (valor) => String(valor ?? '').trim();

// What a failure says: a rejected text as it came, else its message; the
// default when that is empty.
export const textoDeError = (e, porDefecto) => (typeof e === 'string' ? e : e?.message) || porDefecto;
