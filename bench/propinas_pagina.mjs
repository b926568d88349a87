// One more character in the tips screen's search over 5,000 tipped sales:
// from the keystroke to the next frame after the repaint, in Chromium.
// Beside it, the same keystroke on a bare DOM table of the same 5,000 rows
// filtered by hand.
// Run: node bench/propinas_pagina.mjs
import { abrirNavegador } from '../frontend/e2e/terminal.mjs';
import { servirPaginaPrueba } from '../frontend/e2e/paginas.mjs';

const VUELTAS = 21;
const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// Types "mar" then times the fourth letter, VUELTAS times.
async function medir(campo, pagina) {
  const tiempos = [];
  for (let i = 0; i < VUELTAS; i++) {
    await campo.fill('mar');
    await pagina.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    await campo.focus();
    tiempos.push(await pagina.evaluate(() => new Promise((resolver) => {
      const el = document.activeElement;
      const t0 = performance.now();
      el.addEventListener('input', () => {
        requestAnimationFrame(() => setTimeout(() => resolver(performance.now() - t0), 0));
      }, { once: true });
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      setter.call(el, 'mart');
      el.dispatchEvent(new Event('input', { bubbles: true }));
    })));
  }
  return mediana(tiempos);
}

const sitio = await servirPaginaPrueba('propinas');
const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
try {
  const { pagina } = nav;
  await pagina.goto(sitio.url);
  await pagina.getByText('(5000 encontradas)').waitFor({ timeout: 20000 });
  const pantalla = await medir(pagina.getByPlaceholder('Buscar ticket, cliente, cajero o mesero...'), pagina);
  await pagina.evaluate(() => window.mostrarReferencia());
  const referencia = await medir(pagina.getByLabel('Referencia'), pagina);
  console.log(`una letra más en la búsqueda de propinas sobre 5000 ventas: ${pantalla.toFixed(1)} ms (mediana de ${VUELTAS}) ` +
    `frente a ${referencia.toFixed(1)} ms en una tabla DOM sin marco: ${(pantalla / referencia).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await sitio.cerrar();
}
