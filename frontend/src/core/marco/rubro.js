// The till's trade ("rubro"), as the page keeps it: a restaurant unless set
// to "general". Some views name themselves after it.

export const CLAVE_RUBRO = 'tarvo_pos_rubro';

export function leerRubro(win = window) {
  let v = null;
  try { v = win.localStorage.getItem(CLAVE_RUBRO); } catch { /* storage off */ }
  return v === 'general' ? 'general' : 'restaurante';
}
