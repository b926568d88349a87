// The page keeps a copy of itself in the browser (public/copia-pagina.js), so
// that a reload while the back end is stopped shows the page, which then
// waits for the back end, instead of the browser's own error page.
export const RUTA_COPIA = '/copia-pagina.js';

// The copy's install fetches the page again and the browser then compiles its
// scripts again under the copy: that waits until the first screen has settled.
export const PAUSA_COPIA_MS = 5000;

export function registrarCopiaPagina(win = window) {
  const sw = win.navigator?.serviceWorker;
  // The development server's modules change at every edit: no copy there.
  if (!sw?.register || !import.meta.env?.PROD) return;
  sw.addEventListener?.('controllerchange', () => trasCargar(win, 0, () => compilarBajoCopia(win.document)), { once: true });
  trasCargar(win, PAUSA_COPIA_MS, () => {
    sw.register(RUTA_COPIA).catch((e) => console.warn('[Puente] Sin copia local de la página:', e?.message ?? e));
  });
}

// `pausaMs` after the load has ended, once the page is idle.
function trasCargar(win, pausaMs, fn) {
  const ocioso = () => (win.requestIdleCallback ? win.requestIdleCallback(() => fn(), { timeout: 2000 }) : fn());
  const pausa = () => win.setTimeout(ocioso, pausaMs);
  if (win.document.readyState === 'complete') pausa();
  else win.addEventListener('load', pausa, { once: true });
}

// The browser keeps the files a page loads through its copy apart from those
// it loaded before the copy took it, so the next load would compile the
// page's scripts again. A hidden frame (taken by the same copy) loads them
// once more, compiled but not run, so that the next load finds them ready.
export function compilarBajoCopia(doc) {
  const scripts = [...doc.querySelectorAll('script[type="module"][src], link[rel="modulepreload"]')].map((e) => e.src || e.href);
  const estilos = [...doc.querySelectorAll('link[rel="stylesheet"]')].map((e) => e.href);
  if (!scripts.length) return null;
  const marco = doc.createElement('iframe');
  marco.hidden = true;
  marco.setAttribute('aria-hidden', 'true');
  marco.tabIndex = -1;
  const attr = (s) => s.replace(/&/g, '&amp;').replace(/"/g, '&quot;');
  marco.srcdoc = '<!doctype html>'
    + scripts.map((s) => `<link rel="modulepreload" crossorigin href="${attr(s)}">`).join('')
    + estilos.map((s) => `<link rel="stylesheet" crossorigin href="${attr(s)}">`).join('');
  // Kept a moment after its load, so the compiled scripts are not lost with it at once.
  marco.addEventListener('load', () => setTimeout(() => marco.remove(), 1000), { once: true });
  doc.body.append(marco);
  return marco;
}
