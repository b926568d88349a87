// The page keeps a copy of itself in the browser (public/copia-pagina.js), so
// that a reload while the back end is stopped shows the page, which then
// waits for the back end, instead of the browser's own error page.
export const RUTA_COPIA = '/copia-pagina.js';

export function registrarCopiaPagina(win = window) {
  const sw = win.navigator?.serviceWorker;
  // The development server's modules change at every edit: no copy there.
  if (!sw?.register || !import.meta.env?.PROD) return;
  sw.register(RUTA_COPIA).catch((e) => console.warn('[Puente] Sin copia local de la página:', e?.message ?? e));
}
