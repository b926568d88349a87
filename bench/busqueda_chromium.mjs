// The F3 product search over 50,000 products, in headless Chromium on the
// real executable: one more character typed into the dialog's query until
// its results are laid out and painted, beside the same keys on a bare page
// in the same browser (one input filtering the same products into 12 plain
// rows), the floor the browser itself sets. Run: node bench/busqueda_chromium.mjs
// (after a build; PRESET picks it, release by default).
import path from 'node:path';
import { abrirConBase, abrirNavegador, iniciarTerminal, RAIZ_PROYECTO, sqlite } from '../frontend/e2e/terminal.mjs';
import { entrarAlMarco } from '../frontend/e2e/pruebas/sesion.mjs';
import { CRONOMETRO, SIN_TOPE_DE_CUADROS, escribirMidiendo } from './teclas_pagina.mjs';

const CANTIDAD = 50000;
const CONSULTAS = ['mojito 3', 'arepa 12', 'pollo gr', 'limon 7', 'te 401'];
process.env.TARVO_EJECUTABLE ||= path.join(RAIZ_PROYECTO, 'build', process.env.PRESET || 'release', 'bin', 'tarvo-pos');

const SEMBRAR = `
WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < ${CANTIDAD}),
  base(j, texto) AS (VALUES (0, 'Mojito'), (1, 'Arepa'), (2, 'Pollo'), (3, 'Limón'), (4, 'Té'), (5, 'Empanada'))
INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, activo, grupo_similar)
  SELECT 'f3-' || k.i, base.texto || ' ' || k.i || IIF(k.i % 4 = 0, ' Grande', ''), printf('880%010d', k.i),
         (k.i % 300) / 10.0 + 0.5, 1, IIF(k.i % 7 = 0, base.texto, '')
  FROM k JOIN base ON base.j = k.i % 6;
`;

const PAGINA_DESNUDA = `<!doctype html><input id="q"><ol id="r"></ol><script>
  const r = document.getElementById('r');
  let todos = [];
  const plegar = (s) => s.normalize('NFD').replace(/[\\u0300-\\u036f]/g, '').toLowerCase();
  const mostrar = (xs) => r.replaceChildren(...xs.slice(0, 12).map((p) => Object.assign(document.createElement('li'), { textContent: p.nombre })));
  window.__poner = (json) => { todos = JSON.parse(json).map((p) => ({ nombre: p.nombre, t: plegar(p.nombre) })); mostrar(todos); };
  document.getElementById('q').addEventListener('input', (e) => { const q = plegar(e.target.value); mostrar(todos.filter((p) => p.t.includes(q))); });
</script>`;

const terminal = await iniciarTerminal();
const nav = await abrirNavegador({ argumentos: SIN_TOPE_DE_CUADROS });
try {
  const { pagina, contexto } = nav;
  const bd = await abrirConBase(pagina, terminal);
  sqlite(bd, SEMBRAR);
  await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_catalogo', 'true'));
  await contexto.addInitScript(CRONOMETRO);
  await entrarAlMarco(pagina, terminal);
  await pagina.locator('#prod-card-0').waitFor({ timeout: 30000 });
  await pagina.getByRole('button', { name: 'F3 Buscar' }).click();
  const consulta = pagina.getByRole('dialog', { name: 'Búsqueda de Productos' }).getByRole('textbox', { name: 'Buscar producto' });
  await consulta.waitFor();
  // The first query folds the catalogue; that once-per-catalogue cost is not a keystroke's.
  await consulta.press('x');
  await consulta.fill('');
  const f3 = await escribirMidiendo(pagina, consulta, CONSULTAS);
  const json = await pagina.evaluate(() => window.tarvo.App.ObtenerCatalogo().then((c) => JSON.stringify(c)));

  const desnuda = await contexto.newPage();
  await desnuda.setContent(PAGINA_DESNUDA);
  await desnuda.evaluate(CRONOMETRO);
  await desnuda.evaluate((j) => window.__poner(j), json);
  const piso = await escribirMidiendo(desnuda, desnuda.locator('#q'), CONSULTAS);

  console.log(`${CANTIDAD} productos, búsqueda F3, una tecla más (mediana de ${f3.teclas}):`);
  console.log(`  hasta los resultados dispuestos: ${f3.dispuesta.toFixed(1)} ms frente a ${piso.dispuesta.toFixed(1)} ms en la página desnuda: ${(f3.dispuesta / piso.dispuesta).toFixed(2)}`);
  console.log(`  hasta el cuadro pintado: ${f3.pintada.toFixed(1)} ms frente a ${piso.pintada.toFixed(1)} ms: ${(f3.pintada / piso.pintada).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
