// The standard cashier layout with 50,000 products, in headless Chromium on
// the real executable: one more character typed into the layout's search
// until its suggestions are laid out and painted, beside the same keys on a
// bare page in the same browser (one input whose keys filter the same
// products and paint the first 8 names), which is the floor the browser
// itself sets. Run: node bench/estandar_chromium.mjs (after
// `make build PRESET=release`; PRESET picks the build).
import path from 'node:path';
import { abrirConBase, abrirNavegador, iniciarTerminal, RAIZ_PROYECTO, sqlite } from '../frontend/e2e/terminal.mjs';
import { entrarAlMarco } from '../frontend/e2e/pruebas/sesion.mjs';

const PRODUCTOS = 50000;
const TEXTOS = ['cafe 12', 'queso 4', 'jugo na', '2x pan 99', 'harina 7'];
process.env.TARVO_EJECUTABLE ||= path.join(RAIZ_PROYECTO, 'build', process.env.PRESET || 'release', 'bin', 'tarvo-pos');

// Without vsync and the frame cap a frame is painted as soon as it is ready.
const SIN_TOPE_DE_CUADROS = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];

const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const SIEMBRA = `
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTOS}),
  p(k, nombre) AS (VALUES (0, 'Café'), (1, 'Queso'), (2, 'Jugo'), (3, 'Pan'), (4, 'Harina'), (5, 'Arroz'), (6, 'Té'), (7, 'Galleta'))
INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, activo, grupo_similar)
  SELECT 'bench-' || i, p.nombre || ' ' || i || CASE i % 3 WHEN 0 THEN ' Naranja' WHEN 1 THEN ' Grande' ELSE '' END,
         printf('759%010d', i), (i % 500) / 10.0 + 1, 1, CASE WHEN i % 10 = 0 THEN p.nombre ELSE '' END
  FROM n JOIN p ON p.k = i % 8;
UPDATE Configuracion_Local SET diseno = 'estandar' WHERE id = 1;
`;

// In the page: from a key to the layout after its update (the page's own
// work) and to the frame painted after it. React commits a key's update
// within the input event, before it bubbles up to the window.
const MEDIDOR = () => {
  window.__medidas = { tecla: [], trabajo: [] };
  let t0 = null;
  window.addEventListener('keydown', (e) => { if (e.key.length === 1) t0 = performance.now(); }, true);
  window.addEventListener('input', () => {
    if (t0 === null) return;
    const desde = t0;
    t0 = null;
    void document.body.offsetHeight;
    window.__medidas.trabajo.push(performance.now() - desde);
    requestAnimationFrame(() => {
      const canal = new MessageChannel();
      canal.port1.onmessage = () => window.__medidas.tecla.push(performance.now() - desde);
      canal.port2.postMessage(0);
    });
  });
};

// The bare page: the same products filtered on each key, 8 names painted.
const PAGINA_MINIMA = `<!doctype html><input id="q"><ul id="g"></ul><script>
  const g = document.getElementById('g');
  let filas = [];
  const pintar = (xs) => { g.replaceChildren(...xs.slice(0, 8).map((p) => { const d = document.createElement('li'); d.textContent = p.nombre; return d; })); };
  window.__cargar = (cuerpo) => { filas = JSON.parse(cuerpo); };
  document.getElementById('q').addEventListener('input', (e) => pintar(filas.filter((p) => p.nombre.toLowerCase().includes(e.target.value))));
</script>`;

async function teclearMidiendo(pagina, campo) {
  await pagina.evaluate(() => { window.__medidas.tecla = []; window.__medidas.trabajo = []; });
  for (const texto of TEXTOS) {
    await campo.fill('');
    for (const c of texto) {
      const antes = await pagina.evaluate(() => window.__medidas.tecla.length);
      await campo.press(c);
      await pagina.waitForFunction((n) => window.__medidas.tecla.length > n, antes);
    }
  }
  const { tecla, trabajo } = await pagina.evaluate(() => window.__medidas);
  return { pintada: mediana(tecla), trabajo: mediana(trabajo), n: tecla.length };
}

const terminal = await iniciarTerminal();
const nav = await abrirNavegador({ argumentos: SIN_TOPE_DE_CUADROS });
try {
  const { pagina, contexto } = nav;
  const bd = await abrirConBase(pagina, terminal);
  sqlite(bd, SIEMBRA);
  await pagina.evaluate(() => localStorage.setItem('tarvo_pos_tour_seen_catalogo', 'true'));
  await contexto.addInitScript(MEDIDOR);
  await entrarAlMarco(pagina, terminal);
  const campo = pagina.getByPlaceholder('Buscar producto por nombre o escanear código de barras...');
  await campo.waitFor({ timeout: 30000 });
  // The catalogue is in once a search suggests from it.
  await campo.fill('cafe 1');
  await pagina.getByRole('listbox', { name: 'Sugerencias' }).waitFor({ timeout: 30000 });
  const tecla = await teclearMidiendo(pagina, campo);
  const cuerpo = await pagina.evaluate(() => window.tarvo.App.ObtenerCatalogo().then((c) => JSON.stringify(c)));

  const minima = await contexto.newPage();
  await minima.setContent(PAGINA_MINIMA);
  await minima.evaluate(MEDIDOR);
  await minima.evaluate((c) => window.__cargar(c), cuerpo);
  const base = await teclearMidiendo(minima, minima.locator('#q'));
  console.log(`${PRODUCTOS} productos, diseño estándar: una tecla más en la búsqueda hasta las sugerencias dispuestas: ${tecla.trabajo.toFixed(1)} ms (mediana de ${tecla.n}) ` +
    `frente a ${base.trabajo.toFixed(1)} ms en la página mínima: ${(tecla.trabajo / base.trabajo).toFixed(2)}`);
  console.log(`  y hasta el cuadro pintado: ${tecla.pintada.toFixed(1)} ms frente a ${base.pintada.toFixed(1)} ms: ${(tecla.pintada / base.pintada).toFixed(2)}`);
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
