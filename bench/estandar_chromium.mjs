// The standard cashier layout with 50,000 products, in headless Chromium on
// the real executable: one more character typed into the layout's search
// until its suggestions are laid out and painted, beside the same keys on a
// bare page in the same browser (one input whose keys filter the same
// products and paint the first 8 names), the floor the browser itself sets.
// Run: node bench/estandar_chromium.mjs (after a build; PRESET picks it,
// release by default).
import path from 'node:path';
import { abrirConBase, abrirNavegador, iniciarTerminal, RAIZ_PROYECTO, sqlite } from '../frontend/e2e/terminal.mjs';
import { entrarAlMarco } from '../frontend/e2e/pruebas/sesion.mjs';
import { CRONOMETRO, SIN_TOPE_DE_CUADROS, escribirMidiendo, sembrarCatalogo } from './teclas_pagina.mjs';

const PRODUCTOS = 50000;
const TEXTOS = ['cafe 12', 'queso 4', 'jugo na', '2x pan 99', 'harina 7'];
process.env.TARVO_EJECUTABLE ||= path.join(RAIZ_PROYECTO, 'build', process.env.PRESET || 'release', 'bin', 'tarvo-pos');

const PAGINA_MINIMA = `<!doctype html><input id="q"><ul id="s"></ul><script>
  const s = document.getElementById('s');
  let filas = [];
  window.__cargar = (cuerpo) => { filas = JSON.parse(cuerpo); };
  document.getElementById('q').addEventListener('input', (e) => {
    const q = e.target.value.toLowerCase();
    s.replaceChildren(...filas.filter((p) => p.nombre.toLowerCase().includes(q)).slice(0, 8).map((p) => Object.assign(document.createElement('li'), { textContent: p.nombre })));
  });
</script>`;

const terminal = await iniciarTerminal();
const nav = await abrirNavegador({ argumentos: SIN_TOPE_DE_CUADROS });
try {
  const { pagina, contexto } = nav;
  const bd = await abrirConBase(pagina, terminal);
  sqlite(bd, `${sembrarCatalogo(PRODUCTOS)} UPDATE Configuracion_Local SET diseno = 'estandar' WHERE id = 1;`);
  await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_catalogo', 'true'));
  await contexto.addInitScript(CRONOMETRO);
  await entrarAlMarco(pagina, terminal);
  const campo = pagina.getByPlaceholder('Buscar producto por nombre o escanear código de barras...');
  await campo.waitFor({ timeout: 30000 });
  // The catalogue is in once a search suggests from it; that first search
  // folds it, a once-per-catalogue cost that is not a keystroke's.
  await campo.fill('cafe 1');
  await pagina.getByRole('listbox', { name: 'Sugerencias' }).waitFor({ timeout: 30000 });
  const tecla = await escribirMidiendo(pagina, campo, TEXTOS);
  const cuerpo = await pagina.evaluate(() => window.tarvo.App.ObtenerCatalogo().then((c) => JSON.stringify(c)));

  const minima = await contexto.newPage();
  await minima.setContent(PAGINA_MINIMA);
  await minima.evaluate(CRONOMETRO);
  await minima.evaluate((c) => window.__cargar(c), cuerpo);
  const piso = await escribirMidiendo(minima, minima.locator('#q'), TEXTOS);
  console.log(`${PRODUCTOS} productos, diseño estándar, una tecla más en la búsqueda (mediana de ${tecla.teclas}):`);
  console.log(`  hasta las sugerencias dispuestas: ${tecla.dispuesta.toFixed(1)} ms frente a ${piso.dispuesta.toFixed(1)} ms en la página mínima: ${(tecla.dispuesta / piso.dispuesta).toFixed(2)}`);
  console.log(`  hasta el cuadro pintado: ${tecla.pintada.toFixed(1)} ms frente a ${piso.pintada.toFixed(1)} ms: ${(tecla.pintada / piso.pintada).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
