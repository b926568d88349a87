// What the screen benchmarks on the real executable share: the median, the
// wait for the frame painted after a change, and a bare page served on the
// terminal's own origin, so that it reaches the bridge the same way the
// page does (a POST to /api/<operation> with the secret).

import path from 'node:path';
import { abrirNavegador, iniciarTerminal, RAIZ_PROYECTO } from '../frontend/e2e/terminal.mjs';

process.env.TARVO_EJECUTABLE ||= path.join(RAIZ_PROYECTO, 'build', process.env.PRESET || 'release', 'bin', 'tarvo-pos');

export const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Without vsync and the frame cap a frame is painted as soon as it is ready.
export const SIN_TOPE_DE_CUADROS = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];

// Run in a page: `window.__trasPintar(fn)` calls fn once the next frame is painted.
export const MEDIDOR = () => {
  window.__trasPintar = (fn) => requestAnimationFrame(() => {
    const canal = new MessageChannel();
    canal.port1.onmessage = fn;
    canal.port2.postMessage(0);
  });
};

// A bare page with `window.__leer(op, args)` (the bridge's POST),
// `window.__trasPintar` and `window.__rellenar`; `cuerpo` is its own markup
// and script.
export async function abrirPaginaMinima(contexto, terminal, cuerpo) {
  const direccion = `${terminal.origen}/copia-pagina.js`;
  const html = `<!doctype html><meta charset="utf-8"><script>
  window.__leer = (op, args) => fetch('/api/' + op, {
    method: 'POST', headers: { 'Content-Type': 'application/json', 'X-Tarvo-Secreto': ${JSON.stringify(terminal.secreto)} },
    body: JSON.stringify(args),
  }).then((r) => r.text()).then((t) => (t === '' ? null : JSON.parse(t)));
  (${MEDIDOR.toString()})();
  // \`elementos\` plain elements in place of the box's children, the i-th with texto(i).
  window.__rellenar = (caja, elementos, texto) => {
    const hijos = [];
    for (let i = 0; i < elementos; i++) {
      const s = document.createElement('div');
      s.textContent = texto(i);
      hijos.push(s);
    }
    caja.replaceChildren(...hijos);
  };
</script>${cuerpo}`;
  // The page's own copy (a service worker) answers navigations before any
  // route could: open a plain file of the terminal's origin, then write the
  // bare page into it, so it speaks to the bridge as the screen does.
  const pagina = await contexto.newPage();
  await pagina.goto(direccion);
  await pagina.setContent(html);
  return pagina;
}

// The real executable and a 1024×768 browser without the frame cap.
export async function arrancarTerminal() {
  const terminal = await iniciarTerminal();
  const nav = await abrirNavegador({ ancho: 1024, alto: 768, argumentos: SIN_TOPE_DE_CUADROS });
  nav.pagina.setDefaultTimeout(120000);
  return { terminal, nav };
}
