// What the page benchmarks of a typed search share: the large catalogue, the
// browser without a frame cap, and the stopwatch from a printable key to the
// page laid out (React commits within the input event) and to the frame
// painted after it.

// Frames painted as soon as they are ready, so the figure is the page's work.
export const SIN_TOPE_DE_CUADROS = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];

export const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// `n` products of eight names, each with its number, some with a size or a
// similar-products group.
export const sembrarCatalogo = (n) => `
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n}),
  p(k, nombre) AS (VALUES (0, 'Café'), (1, 'Queso'), (2, 'Jugo'), (3, 'Pan'), (4, 'Harina'), (5, 'Arroz'), (6, 'Té'), (7, 'Galleta'))
INSERT INTO Productos (id, nombre, codigo_barras, precio_venta, activo, grupo_similar)
  SELECT 'bench-' || i, p.nombre || ' ' || i || CASE i % 3 WHEN 0 THEN ' Naranja' WHEN 1 THEN ' Grande' ELSE '' END,
         printf('759%010d', i), (i % 500) / 10.0 + 1, 1, CASE WHEN i % 10 = 0 THEN p.nombre ELSE '' END
  FROM n JOIN p ON p.k = i % 8;
`;

// Run in the page (an init script or evaluate).
export const CRONOMETRO = () => {
  window.__teclas = { dispuesta: [], pintada: [] };
  let inicio = null;
  addEventListener('keydown', (e) => { if (e.key.length === 1) inicio = performance.now(); }, true);
  addEventListener('input', () => {
    if (inicio === null) return;
    const t = inicio;
    inicio = null;
    void document.body.offsetHeight;
    window.__teclas.dispuesta.push(performance.now() - t);
    requestAnimationFrame(() => {
      const c = new MessageChannel();
      c.port1.onmessage = () => window.__teclas.pintada.push(performance.now() - t);
      c.port2.postMessage(0);
    });
  });
};

// Each text typed key by key into `campo`, each key waited until painted.
export async function escribirMidiendo(pagina, campo, textos) {
  await pagina.evaluate(() => { window.__teclas.dispuesta = []; window.__teclas.pintada = []; });
  for (const texto of textos) {
    await campo.fill('');
    for (const letra of texto) {
      const n = await pagina.evaluate(() => window.__teclas.pintada.length);
      await campo.press(letra);
      await pagina.waitForFunction((m) => window.__teclas.pintada.length > m, n);
    }
  }
  const { dispuesta, pintada } = await pagina.evaluate(() => window.__teclas);
  return { dispuesta: mediana(dispuesta), pintada: mediana(pintada), teclas: pintada.length, muestras: pintada };
}
