// The grid's keyboard: arrows move the highlighted card, Enter adds it.
export const FLECHAS = new Set(['ArrowRight', 'ArrowLeft', 'ArrowDown', 'ArrowUp']);

// The next highlight for an arrow key over `total` cards in `columnas`.
export function moverResaltado(actual, tecla, total, columnas) {
  if (total <= 0) return -1;
  if (actual < 0 || actual >= total) return 0;
  const cols = Math.max(1, Number(columnas) || 3);
  const ultimaFila = Math.floor((total - 1) / cols);
  switch (tecla) {
    case 'ArrowRight': return Math.min(total - 1, actual + 1);
    case 'ArrowLeft': return Math.max(0, actual - 1);
    case 'ArrowDown': return Math.floor(actual / cols) < ultimaFila ? Math.min(actual + cols, total - 1) : actual;
    case 'ArrowUp': return actual - cols >= 0 ? actual - cols : actual;
    default: return actual;
  }
}

// What a key typed outside any field does to the search text in the visual
// mode: the new text, or null when the key is not for the field.
export function teclearEnBusqueda(texto, e) {
  if (e.ctrlKey || e.altKey || e.metaKey) return null;
  if (e.key === 'Backspace') return texto.slice(0, -1);
  if (e.key.length !== 1) return null;
  if (e.key.trim() === '' && texto === '') return null;
  return texto + e.key;
}
