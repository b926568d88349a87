// The interface mode (touch grid or keyboard cashier), kept in local storage
// so the main screen starts in it before the settings are read.

export const CLAVE_DISENO = 'tarvo_pos_diseno';
export const EVENTO_DISENO = 'tarvo_pos_diseno_cambiado';

export const MODOS_INTERFAZ = [
  { id: 'visual', nombre: 'Modo Visual (Pantalla táctil / Cuadrícula)' },
  { id: 'estandar', nombre: 'Modo Estándar (Cajero retail / Código de barras)' },
];

export function leerDiseno(win = window) {
  try { return win.localStorage.getItem(CLAVE_DISENO) || 'visual'; } catch { return 'visual'; }
}

export function guardarDiseno(diseno, win = window) {
  try { win.localStorage.setItem(CLAVE_DISENO, diseno); } catch { /* storage off */ }
}

export function anunciarDiseno(diseno, win = window) {
  guardarDiseno(diseno, win);
  win.dispatchEvent(new CustomEvent(EVENTO_DISENO, { detail: diseno }));
}
