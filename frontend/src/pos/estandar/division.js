// The split between the lines and the buttons: the left column's width in
// percent of the layout, remembered in local storage.

export const CLAVE_DIVISION = 'tarvo_pos_modo_estandar_split_pct';
export const DIVISION_INICIAL = 60;
const MINIMO_GUARDADO = 25;
const MAXIMO_GUARDADO = 80;
const IZQUIERDA_MINIMA_PX = 360;
const DERECHA_MINIMA_PX = 320;

export function leerDivision(win = window) {
  let texto = null;
  try { texto = win.localStorage.getItem(CLAVE_DIVISION); } catch { /* storage off */ }
  if (texto == null || String(texto).trim() === '') return DIVISION_INICIAL;
  const n = Number(texto);
  return Number.isFinite(n) && n >= MINIMO_GUARDADO && n <= MAXIMO_GUARDADO ? n : DIVISION_INICIAL;
}

export function guardarDivision(pct, win = window) {
  try { win.localStorage.setItem(CLAVE_DIVISION, String(pct)); } catch { /* storage off: the split still moves */ }
}

// The pointer at `x` px inside a layout `ancho` px wide, as a percentage with
// one decimal; each column keeps its minimum width.
export function divisionDesdePuntero(x, ancho) {
  if (!(ancho > 0)) return DIVISION_INICIAL;
  const acotado = Math.max(IZQUIERDA_MINIMA_PX, Math.min(x, ancho - DERECHA_MINIMA_PX));
  return Math.round((acotado / ancho) * 1000) / 10;
}
