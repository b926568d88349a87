// The station tab of the printer section in headless Chromium on the real
// executable: one more character typed into the override panel's search
// over 5,000 products until the list is painted, and the tab opened with 20
// stations and 300 categories until its cards are painted. Each beside the
// same steps on a bare page in the same browser (an input over 5,000 plain
// rows filtered the same way, drawing as many rows as the panel has in
// sight, with the same selector; 20 plain cards of 300 chips built from the
// same answers), the floor the browser itself sets.
// Run: node bench/estaciones_pagina.mjs (after `make build PRESET=release`;
// PRESET picks the build).
import path from 'node:path';
import { abrirConBase, abrirNavegador, iniciarTerminal, RAIZ_PROYECTO, sqlite } from '../frontend/e2e/terminal.mjs';
import { abrirImpresoras } from '../frontend/e2e/pruebas/impresoras.mjs';

const PRODUCTOS = 5000;
const ESTACIONES = 20;
const CATEGORIAS = 300;
const APERTURAS = 7;
const TEXTOS = ['lomo 12', 'cafe 3', 'jugo 45', 'pan 7', 'te ver'];
process.env.TARVO_EJECUTABLE ||= path.join(RAIZ_PROYECTO, 'build', process.env.PRESET || 'release', 'bin', 'tarvo-pos');

// Without vsync and the frame cap a frame is painted as soon as it is ready.
const SIN_TOPE_DE_CUADROS = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];

const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// The terminal's two stations and 18 more, the categories spread over them,
// the products over the categories.
const SIEMBRA = `
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ESTACIONES - 2})
INSERT INTO Estaciones_Impresion (id, nombre, impresora, tipo_impresora, es_principal, activa)
  SELECT 'bench-est-' || i, 'Estación ' || i, 'Cola-' || i, 'windows', 0, 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${CATEGORIAS - 1})
INSERT INTO Categorias (id, nombre, estacion_id, separa_comanda)
  SELECT 'bench-cat-' || i, 'Categoría ' || i,
         CASE i % ${ESTACIONES} WHEN 0 THEN 'est_cocina' WHEN 1 THEN 'est_barra' ELSE 'bench-est-' || (i % ${ESTACIONES} - 1) END, i % 7 = 0
  FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTOS}),
  p(k, nombre) AS (VALUES (0, 'Lomo'), (1, 'Café'), (2, 'Jugo'), (3, 'Pan'), (4, 'Té Verde'), (5, 'Arroz'), (6, 'Queso'), (7, 'Flan'))
INSERT INTO Productos (id, nombre, categoria_id, precio_venta, activo, estacion_id)
  SELECT 'bench-' || i, p.nombre || ' ' || i, 'bench-cat-' || (i % ${CATEGORIAS}), 1, 1,
         CASE WHEN i % 50 = 0 THEN 'est_barra' ELSE '' END
  FROM n JOIN p ON p.k = i % 8;
`;

// In the page: from a key (caught before React sees it) to the frame painted
// after the input's update, which React commits within the input event.
const MEDIDOR = () => {
  window.__trasPintar = (fn) => requestAnimationFrame(() => {
    const canal = new MessageChannel();
    canal.port1.onmessage = fn;
    canal.port2.postMessage(0);
  });
  window.__teclas = [];
  let t0 = null;
  window.addEventListener('keydown', (e) => { if (e.key.length === 1) t0 = performance.now(); }, true);
  window.addEventListener('input', () => {
    if (t0 === null) return;
    const desde = t0;
    t0 = null;
    window.__trasPintar(() => window.__teclas.push(performance.now() - desde));
  });
};

// The bare page: the same rows filtered by hand with the same folding, each
// with a selector of the stations; and the cards built from the answers.
// The panel draws only the rows in sight of its list (384 px of 56-px rows)
// and two more; the bare page draws as many, over a box as tall as them all.
const ALTO_FILA = 56;
const FILAS_VISIBLES = Math.ceil(384 / ALTO_FILA) + 2;
const PAGINA_MINIMA = `<!doctype html><input id="q"><div id="g"></div><div id="t"></div><script>
  const doblar = (t) => t.normalize('NFD').replace(/[\\u0300-\\u036f]/g, '').toLowerCase();
  let filas = [];
  let estaciones = [];
  const g = document.getElementById('g');
  const selector = () => {
    const s = document.createElement('select');
    s.append(new Option('Heredar', ''), ...estaciones.map((e) => new Option(e.nombre, e.id)));
    return s;
  };
  const pintar = (xs) => {
    g.style.height = (xs.length * ${ALTO_FILA}) + 'px';
    g.replaceChildren(...xs.slice(0, ${FILAS_VISIBLES}).map((p) => {
      const d = document.createElement('div');
      const n = document.createElement('b');
      n.textContent = p.nombre;
      d.append(n, document.createTextNode(p.categoria_nombre), selector());
      return d;
    }));
  };
  window.__cargarProductos = (cuerpo, est) => { estaciones = est; filas = JSON.parse(cuerpo).map((p) => ({ ...p, doblado: doblar(p.nombre) })); pintar(filas); };
  document.getElementById('q').addEventListener('input', (e) => { const q = doblar(e.target.value); pintar(filas.filter((p) => p.doblado.includes(q))); });
  window.__tarjetas = (cuerpoEst, cuerpoCat) => {
    const est = JSON.parse(cuerpoEst);
    const cats = JSON.parse(cuerpoCat);
    document.getElementById('t').replaceChildren(...est.map((e) => {
      const a = document.createElement('article');
      const i = document.createElement('input');
      i.value = e.nombre;
      a.append(i, ...cats.map((c) => { const b = document.createElement('button'); b.textContent = c.nombre; b.ariaPressed = String(c.estacion_id === e.id); return b; }));
      return a;
    }));
  };
</script>`;

async function teclearMidiendo(pagina, campo) {
  await pagina.evaluate(() => { window.__teclas = []; });
  // Each text starts from its first letter, not from the whole list, which
  // is painted only once when the panel opens.
  for (const texto of TEXTOS) {
    await campo.fill(texto[0]);
    for (const c of texto.slice(1)) {
      const antes = await pagina.evaluate(() => window.__teclas.length);
      await campo.press(c);
      await pagina.waitForFunction((n) => window.__teclas.length > n, antes);
    }
  }
  return mediana(await pagina.evaluate(() => window.__teclas));
}

// From the tab's click to the frame after every card holds its chips.
const abrirPestana = ([nEstaciones, nCategorias]) => new Promise((fin) => {
  const boton = [...document.querySelectorAll('[role="tab"]')].find((b) => b.textContent.startsWith('Estaciones de Impresión'));
  const t0 = performance.now();
  boton.click();
  const listo = () => {
    const tarjetas = document.querySelectorAll('article[aria-label^="Estación "]');
    return tarjetas.length === nEstaciones && tarjetas[nEstaciones - 1].querySelectorAll('button[aria-pressed]').length >= nCategorias;
  };
  const mirar = () => {
    if (!listo()) { requestAnimationFrame(mirar); return; }
    window.__trasPintar(() => fin(performance.now() - t0));
  };
  mirar();
});

const terminal = await iniciarTerminal();
const nav = await abrirNavegador({ ancho: 1366, alto: 900, argumentos: SIN_TOPE_DE_CUADROS });
try {
  const { pagina, contexto } = nav;
  // Painting 5,000 rows after the search is cleared takes long on a loaded
  // machine; only the keys are timed.
  pagina.setDefaultTimeout(300000);
  const bd = await abrirConBase(pagina, terminal);
  sqlite(bd, SIEMBRA);
  await contexto.addInitScript(MEDIDOR);
  const sinVentana = await abrirImpresoras(pagina, terminal);
  if (sinVentana) throw new Error(sinVentana);
  const pestanaSistema = pagina.getByRole('tab', { name: 'Impresoras del Sistema' });

  // The tab opened, back and forth.
  const aperturas = [];
  for (let i = 0; i <= APERTURAS; i++) {
    await pestanaSistema.click();
    await pagina.getByRole('heading', { name: 'Estaciones de Impresión' }).waitFor({ state: 'detached' });
    const ms = await pagina.evaluate(abrirPestana, [ESTACIONES, CATEGORIAS]);
    if (i > 0) aperturas.push(ms); // the first warms the code up
  }

  // The override panel over every product.
  await pagina.getByRole('button', { name: /Personalizar productos individuales/ }).click({ noWaitAfter: true });
  // The list draws only the rows in sight: it is ready once its first
  // product's selector is there.
  await pagina.locator('select[aria-label^="Destino de "]').first().waitFor({ timeout: 180000 });
  console.error(`pestaña abierta: ${aperturas.map((x) => x.toFixed(0)).join(' ')} ms`);
  const tecla = await teclearMidiendo(pagina, pagina.getByLabel('Buscar producto'));

  const [cuerpoEst, cuerpoCat, cuerpoProd] = await pagina.evaluate(async () => {
    const app = window.tarvo.App;
    return [JSON.stringify(await app.GetEstacionesImpresion()), JSON.stringify(await app.GetCategoriasParaEstaciones()),
      JSON.stringify(await app.GetProductosParaEstaciones(''))];
  });

  // The floor, on the bare page in the same browser.
  const minima = await contexto.newPage();
  await minima.setContent(PAGINA_MINIMA);
  await minima.evaluate(MEDIDOR);
  const aperturasBase = [];
  for (let i = 0; i <= APERTURAS; i++) {
    const ms = await minima.evaluate(([e, c]) => new Promise((fin) => {
      document.getElementById('t').replaceChildren();
      const t0 = performance.now();
      window.__tarjetas(e, c);
      window.__trasPintar(() => fin(performance.now() - t0));
    }), [cuerpoEst, cuerpoCat]);
    if (i > 0) aperturasBase.push(ms);
  }
  await minima.evaluate(([c, e]) => window.__cargarProductos(c, JSON.parse(e)), [cuerpoProd, cuerpoEst]);
  const teclaBase = await teclearMidiendo(minima, minima.locator('#q'));

  const apertura = mediana(aperturas);
  const aperturaBase = mediana(aperturasBase);
  console.log(`${PRODUCTOS} productos: una tecla más en la búsqueda del panel de excepciones hasta la lista pintada: ` +
    `${tecla.toFixed(1)} ms (mediana) frente a ${teclaBase.toFixed(1)} ms en la página mínima: ${(tecla / teclaBase).toFixed(2)}`);
  console.log(`${ESTACIONES} estaciones y ${CATEGORIAS} categorías: de abrir la pestaña a las tarjetas pintadas: ` +
    `${apertura.toFixed(0)} ms (mediana de ${APERTURAS}) frente a ${aperturaBase.toFixed(0)} ms de análisis y pintura ` +
    `en la página mínima: ${(apertura / aperturaBase).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
