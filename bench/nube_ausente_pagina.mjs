// The cloud's absence on the back-office screens, in headless Chromium on the
// real executable of a branch linked to the cloud stand-in, with the stand-in
// stopped (its port refuses) and then out of reach (it takes connections and
// never answers): from the click on each screen's menu entry to the frame
// painted with its "Sin conexión con la nube" mark. Beside it, a bare page of
// the terminal's origin in the same browser that asks the cloud's address the
// same way (one request, a second at most) and paints one mark, the floor the
// browser and the probe set.
// Run: node bench/nube_ausente_pagina.mjs (after `make build PRESET=release`;
// PRESET picks the build).
import { configurarSedePrincipal } from '../frontend/e2e/asistente_nube.mjs';
import { iniciarNube } from '../frontend/e2e/nube.mjs';
import { abrirNavegador, iniciarTerminal } from '../frontend/e2e/terminal.mjs';
import { abrirPaginaMinima, MEDIDOR, mediana, SIN_TOPE_DE_CUADROS } from './pagina_minima.mjs';

const VUELTAS = 7;
const PANTALLAS = ['Propinas', 'Finalizar Día', 'Cuentas por Cobrar', 'Historial de Ventas', 'Cierre de Caja'];

// In the page: the click on the entry until the frame painted with the mark.
const medirMarca = (nombre) => new Promise((fin) => {
  const hay = () => [...document.querySelectorAll('[role="status"]')].some((e) => e.textContent.includes('Sin conexión con la nube'));
  let reloj = null;
  const vigia = new MutationObserver(() => {
    if (!hay()) return;
    vigia.disconnect();
    clearTimeout(reloj);
    window.__trasPintar(() => fin(performance.now() - t0));
  });
  vigia.observe(document.body, { childList: true, subtree: true, characterData: true });
  reloj = setTimeout(() => { vigia.disconnect(); fin(`sin marca en 30 s: ${nombre}`); }, 30000);
  const t0 = performance.now();
  [...document.querySelectorAll('nav[aria-label="Menú Principal"] button')].find((b) => b.textContent.trim() === nombre).click();
});

// The bare page: the same probe of the cloud's REST root, then one mark.
const PAGINA_MINIMA = `<div id="m"></div><script>
  window.__sondear = (url) => new Promise((fin) => {
    const m = document.getElementById('m');
    m.replaceChildren();
    const t0 = performance.now();
    const corte = new AbortController();
    const reloj = setTimeout(() => corte.abort(), 1000);
    fetch(url + '/rest/v1/', { mode: 'no-cors', cache: 'no-store', signal: corte.signal }).then(() => true, () => false)
      .then((responde) => {
        clearTimeout(reloj);
        if (!responde) m.innerHTML = '<p role="status">Sin conexión con la nube</p>';
        window.__trasPintar(() => fin(performance.now() - t0));
      });
  });
</script>`;

const nube = await iniciarNube({ claves: ['DEMO_PIN_CAJERO'] });
if (!nube) throw new Error('sin tarvo-nube-local junto al ejecutable');
const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
const nav = await abrirNavegador({ ancho: 1024, alto: 768, argumentos: SIN_TOPE_DE_CUADROS });
try {
  const { pagina, contexto } = nav;
  pagina.setDefaultTimeout(120000);
  await configurarSedePrincipal(pagina, terminal, nube);
  await pagina.evaluate(() => {
    for (const v of ['catalogo', 'propinas', 'cierres', 'deudas', 'historial', 'cuadre']) localStorage.setItem(`tarvo_pos_tour_seen_${v}`, 'true');
  });
  await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click();
  await pagina.getByPlaceholder('****').fill(nube.DEMO_PIN_CAJERO);
  await pagina.getByPlaceholder('****').press('Enter');
  const menu = pagina.getByRole('button', { name: 'Menú Principal' });
  await menu.waitFor({ timeout: 15000 });
  const lateral = pagina.getByRole('navigation', { name: 'Menú Principal' });
  await pagina.evaluate(MEDIDOR);
  const minima = await abrirPaginaMinima(contexto, terminal, PAGINA_MINIMA);

  async function abrir(nombre) {
    await menu.click();
    await lateral.getByRole('button', { name: nombre }).waitFor();
    await pagina.evaluate(() => Promise.allSettled(document.getAnimations().map((a) => a.finished)));
    const r = await pagina.evaluate(medirMarca, nombre);
    if (typeof r === 'string') throw new Error(r);
    return r;
  }

  // A round of each screen in turn (each opened from another, so mounted
  // afresh), then the bare page, so that the machine's load weighs on every
  // median alike.
  async function medir(titulo) {
    const medidas = Object.fromEntries(PANTALLAS.map((p) => [p, []]));
    const piso = [];
    for (let i = 0; i <= VUELTAS; i++) {
      const vuelta = {};
      for (const p of PANTALLAS) vuelta[p] = await abrir(p);
      const b = await minima.evaluate((url) => window.__sondear(url), nube.SUPABASE_URL);
      // The first round loads the screens' code, and its first screen is
      // the one that finds the cloud gone: told apart, not in the medians.
      if (i === 0) {
        console.log(`${titulo}, la primera pantalla abierta ("${PANTALLAS[0]}"): marca pintada en ${vuelta[PANTALLAS[0]].toFixed(1)} ms ` +
          `frente a ${b.toFixed(1)} ms del mismo sondeo en la página mínima`);
        continue;
      }
      for (const p of PANTALLAS) medidas[p].push(vuelta[p]);
      piso.push(b);
    }
    const b = mediana(piso);
    for (const p of PANTALLAS) {
      const m = mediana(medidas[p]);
      console.log(`${titulo}, "${p}": del clic en el menú a la marca pintada ${m.toFixed(1)} ms (mediana de ${VUELTAS}) ` +
        `frente a ${b.toFixed(1)} ms del mismo sondeo y una marca en la página mínima: ${(m / b).toFixed(2)}`);
    }
  }

  nube.pausar();
  await medir('Nube que no contesta');
  nube.cerrar();
  await medir('Nube detenida');
} finally {
  await nav.cerrar();
  await terminal.cerrar();
  nube.cerrar();
}
