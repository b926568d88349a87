// Colour themes: applied as classes on the root element so they take effect
// before the settings are read, and remembered in local storage.
import { recortar } from '../texto/texto.js';

export const TEMAS = [
  { id: 'oscuro', nombreCabecera: 'Obsidian (Oscuro)', nombrePantalla: 'Oscuro', clases: ['dark', 'theme-dark'] },
  { id: 'claro', nombreCabecera: 'Luz Tarvo (Claro)', nombrePantalla: 'Claro', clases: ['light', 'theme-claro'] },
  { id: 'noche', nombreCabecera: 'Cyber Noche', nombrePantalla: 'Noche', clases: ['dark', 'theme-cyber'] },
  { id: 'alto_contraste', nombreCabecera: 'Alto Contraste', nombrePantalla: 'Alto contraste', clases: ['dark', 'theme-high-contrast'] },
  { id: 'atenuado', nombreCabecera: 'Atenuado (Slate)', nombrePantalla: 'Atenuado', clases: ['dark', 'theme-dimmed'] },
  { id: 'gris', nombreCabecera: 'Gris Neutro', nombrePantalla: 'Gris', clases: ['dark', 'theme-gray'] },
];

export const CLAVE_TEMA = 'tarvo_pos_theme';
export const EVENTO_TEMA = 'tarvo_pos_theme_changed';
export const TEMA_POR_DEFECTO = 'oscuro';

const SINONIMOS = { light: 'claro', cyber: 'noche' };
const CLASES_DE_TEMA = ['light', 'dark', 'theme-cyber', 'theme-high-contrast', 'theme-dimmed', 'theme-gray', 'theme-claro', 'theme-dark'];
const POR_ID = Object.fromEntries(TEMAS.map((t) => [t.id, t]));

export function temaPorId(id) {
  return POR_ID[SINONIMOS[id] ?? id] ?? null;
}

export function aplicarTema(id, win = window) {
  const raiz = win.document.documentElement;
  const limpio = recortar(id).toLowerCase() || TEMA_POR_DEFECTO;
  raiz.classList.remove(...CLASES_DE_TEMA);
  raiz.setAttribute('data-theme', limpio);
  raiz.classList.add(...(temaPorId(limpio) ?? POR_ID[TEMA_POR_DEFECTO]).clases);
  try { win.localStorage.setItem(CLAVE_TEMA, limpio); } catch { /* storage off: the theme still applies */ }
  win.dispatchEvent(new CustomEvent(EVENTO_TEMA, { detail: { tema: limpio } }));
}

export function leerTema(win = window) {
  const atributo = win.document.documentElement.getAttribute('data-theme');
  if (atributo) return atributo;
  try { return win.localStorage.getItem(CLAVE_TEMA) || TEMA_POR_DEFECTO; } catch { return TEMA_POR_DEFECTO; }
}

// The header's short label for the current theme.
export function etiquetaTema(id) {
  if (id === 'claro') return 'Luz';
  if (id === 'noche') return 'Cyber';
  if (id === 'alto_contraste') return 'Contraste';
  return 'Oscuro';
}

// Writes a theme chosen on the main screen into the settings row, keeping the
// other appearance values as stored (`leerAjustes` gives the stored row).
export async function guardarTemaEnAjustes(puente, leerAjustes, tema, disenoActual) {
  try {
    const c = (await leerAjustes()) || {};
    await puente.SaveConfigApariencia(
      c.idioma || 'es',
      tema,
      c.diseno || disenoActual || 'visual',
      c.filas_cuadricula || 5,
      c.columnas_cuadricula || 5,
      c.teclado_virtual || false,
      c.zoom || 100,
    );
  } catch (e) {
    console.error('Error al guardar tema:', e);
  }
}
