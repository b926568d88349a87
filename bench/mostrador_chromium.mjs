// The sale counter with 50,000 products, in headless Chromium on the real
// executable: one more character typed into the grid's search until the
// filtered grid is painted, and the catalogue's answer until the first grid
// is painted. Each beside the same steps on a bare page in the same browser
// (one input and 30 plain cards, the same JSON parsed), which is the floor
// the browser itself sets; for the first grid the bare page draws the
// counter's own cards with its styles, a load of each in turn. And the checkout: from the press of "Cobrar" on a
// 10-line sale with 2 payments to the painted "Acciones de Venta", beside
// the same sale sent straight through the bridge and one element painted. Run: node bench/mostrador_chromium.mjs (after
// `make build PRESET=release`; PRESET picks the build).
import path from 'node:path';
import { abrirConBase, abrirNavegador, iniciarTerminal, RAIZ_PROYECTO, sqlite } from '../frontend/e2e/terminal.mjs';
import { entrarAlMarco } from '../frontend/e2e/pruebas/sesion.mjs';
import { sembrarCatalogo } from './teclas_pagina.mjs';
import { trazarPaso } from './traza_pagina.mjs';

const PRODUCTOS = 50000;
const CARGAS = 7;
const TEXTOS = ['cafe 12', 'queso 4', 'jugo na', 'pan 99', 'harina 7'];
const VENTAS = 9;
process.env.TARVO_EJECUTABLE ||= path.join(RAIZ_PROYECTO, 'build', process.env.PRESET || 'release', 'bin', 'tarvo-pos');

// Without vsync and the frame cap a frame is painted as soon as it is ready,
// so the figures are the page's work and not the wait for the next tick.
const SIN_TOPE_DE_CUADROS = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];

const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const SIEMBRA = sembrarCatalogo(PRODUCTOS);

// In the page: the time from a key to the grid laid out (the page's own
// work) and to the frame painted after it; and from the catalogue's answer
// (its body received, by the resource timing; and handed to the counter by
// the bridge, read and parsed) to the first painted card.
const MEDIDOR = () => {
  const trasPintar = (fn) => requestAnimationFrame(() => {
    const canal = new MessageChannel();
    canal.port1.onmessage = fn;
    canal.port2.postMessage(0);
  });
  window.__medidas = { tecla: [], trabajo: [], carga: [] };
  // React commits a key's update within the input event, before it bubbles
  // up to the window.
  let t0 = null;
  window.addEventListener('keydown', (e) => { if (e.key.length === 1) t0 = performance.now(); }, true);
  window.addEventListener('input', () => {
    if (t0 === null) return;
    const desde = t0;
    t0 = null;
    void document.body.offsetHeight;
    window.__medidas.trabajo.push(performance.now() - desde);
    trasPintar(() => window.__medidas.tecla.push(performance.now() - desde));
  });
  // The answer reaches the counter when the bridge's call resolves.
  let tarvo;
  let respuesta = null;
  Object.defineProperty(window, 'tarvo', {
    configurable: true,
    get: () => tarvo,
    set: (v) => {
      tarvo = v;
      const pedir = v?.App?.ObtenerCatalogo;
      if (pedir) v.App.ObtenerCatalogo = (...a) => pedir(...a).then((r) => { respuesta = performance.now(); return r; });
    },
  });
  const esperar = () => {
    if (!document.getElementById('prod-card-0')) { requestAnimationFrame(esperar); return; }
    trasPintar(() => {
      const red = performance.getEntriesByType('resource').filter((r) => r.name.endsWith('/api/ObtenerCatalogo')).at(-1);
      if (red && respuesta) window.__medidas.carga.push({ desdeRed: performance.now() - red.responseEnd, desdeRespuesta: performance.now() - respuesta });
      // For a trace of the load: the last byte of the answer and the painted card.
      if (red) performance.mark('catalogo-recibido', { startTime: red.responseEnd });
      if (respuesta) performance.mark('catalogo-entregado', { startTime: respuesta });
      performance.mark('primera-tarjeta-pintada');
    });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', esperar);
  else esperar();
};

// The bare page: an input whose keys repaint 30 plain cards of a list
// filtered from the same products; and, for the first grid, a box where the
// same answer is parsed and the counter's cards are drawn.
const PAGINA_MINIMA = `<!doctype html><input id="q"><div id="g"></div><script>
  const g = document.getElementById('g');
  let filas = [];
  const pintar = (xs) => { g.replaceChildren(...xs.slice(0, 30).map((p) => { const d = document.createElement('div'); d.textContent = p.nombre; return d; })); };
  window.__cargar = (cuerpo) => { filas = JSON.parse(cuerpo); pintar(filas); };
  document.getElementById('q').addEventListener('input', (e) => pintar(filas.filter((p) => p.nombre.toLowerCase().includes(e.target.value))));
</script>`;

// In the bare page: the counter's styles and a box of its grid's size;
// `window.__cartas(cuerpo)` parses the answer and draws the same cards,
// resolving once they are painted.
const PREPARAR_CARTAS = (d) => new Promise((listo) => {
  const caja = document.createElement('div');
  caja.className = d.clase;
  caja.style.cssText = `position: fixed; top: 0; left: 0; width: ${d.ancho}px; height: ${d.alto}px; display: block`;
  document.body.append(caja);
  window.__cartas = (cuerpo) => new Promise((fin) => {
    caja.replaceChildren();
    const t0 = performance.now();
    const productos = JSON.parse(cuerpo);
    if (productos.length < d.tarjetas) throw new Error('el catálogo no alcanza');
    caja.innerHTML = d.html;
    requestAnimationFrame(() => { const canal = new MessageChannel(); canal.port1.onmessage = () => fin(performance.now() - t0); canal.port2.postMessage(0); });
  });
  let faltan = d.estilos.length;
  if (!faltan) listo();
  for (const href of d.estilos) {
    const l = document.createElement('link');
    l.rel = 'stylesheet';
    l.href = href;
    l.onload = l.onerror = () => { if (--faltan === 0) listo(); };
    document.head.append(l);
  }
});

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
  return { pintada: mediana(tecla), trabajo: mediana(trabajo) };
}

// In the page: the press of the checkout's main button until the frame
// painted after "Acciones de Venta" came in; the arguments of the last sale
// sent, for the floor.
const MEDIDOR_COBRO = () => {
  window.__cobros = [];
  const app = window.tarvo.App;
  const finalizar = app.FinalizarVenta;
  app.FinalizarVenta = (...args) => { window.__ultimaVenta = args; return finalizar(...args); };
  let t0 = null;
  document.addEventListener('click', (e) => {
    if (e.target.closest?.('[role="dialog"]')?.querySelector('h2')?.textContent === 'Cobrar Factura' && e.target.closest('button')?.textContent === 'Cobrar') t0 = performance.now();
  }, true);
  new MutationObserver(() => {
    if (t0 === null) return;
    const h = [...document.querySelectorAll('[role="dialog"] h2')].find((x) => x.textContent === 'Acciones de Venta');
    if (!h) return;
    const desde = t0;
    t0 = null;
    requestAnimationFrame(() => {
      const canal = new MessageChannel();
      canal.port1.onmessage = () => window.__cobros.push(performance.now() - desde);
      canal.port2.postMessage(0);
    });
  }).observe(document.body, { childList: true, subtree: true });
};

// The same sale again, straight through the bridge, and one element painted.
const PISO_COBRO = () => new Promise((fin) => {
  const args = [...window.__ultimaVenta];
  const t0 = performance.now();
  window.tarvo.App.FinalizarVenta(...args).then(() => {
    const d = document.createElement('div');
    d.textContent = 'Acciones de Venta';
    document.body.append(d);
    requestAnimationFrame(() => {
      const canal = new MessageChannel();
      canal.port1.onmessage = () => { d.remove(); fin(performance.now() - t0); };
      canal.port2.postMessage(0);
    });
  });
});

async function cobrarMidiendo(pagina) {
  await pagina.evaluate(MEDIDOR_COBRO);
  await pagina.getByPlaceholder('Buscar producto o escanear...').fill('');
  const cobro = pagina.getByRole('dialog', { name: 'Cobrar Factura' });
  const acciones = pagina.getByRole('dialog', { name: 'Acciones de Venta' });
  const pisos = [];
  for (let v = 0; v < VENTAS; v++) {
    for (let i = 0; i < 10; i++) await pagina.locator(`#prod-card-${i}`).click();
    await pagina.getByRole('button', { name: /COBRAR \(F10\)/ }).click();
    const lineas = cobro.getByTestId('linea-pago');
    await lineas.nth(0).getByRole('combobox', { name: 'Método de pago' }).selectOption('Efectivo USD');
    await lineas.nth(0).getByLabel('Monto USD ($)').fill('5');
    await cobro.getByRole('button', { name: 'Añadir método' }).click();
    await lineas.nth(1).getByRole('combobox', { name: 'Método de pago' }).selectOption('Zelle');
    await cobro.getByRole('button', { name: 'Cobrar' }).click();
    await acciones.waitFor();
    await pagina.waitForFunction((n) => window.__cobros.length > n, v);
    await acciones.getByRole('button', { name: 'Hecho (Finalizar)' }).click();
    await acciones.waitFor({ state: 'detached' });
    pisos.push(await pagina.evaluate(PISO_COBRO));
  }
  return { cobro: mediana(await pagina.evaluate(() => window.__cobros)), piso: mediana(pisos) };
}

// A reload and the PIN's entry, until the first grid is painted.
async function cargarMostrador(pagina) {
  await pagina.reload();
  await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click();
  await pagina.getByPlaceholder('****').fill('1357');
  await pagina.getByPlaceholder('****').press('Enter');
  await pagina.waitForFunction(() => window.__medidas.carga.length > 0, null, { timeout: 30000 });
  return pagina.evaluate(() => window.__medidas.carga[0]);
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
  const campo = pagina.getByPlaceholder('Buscar producto o escanear...');
  await pagina.locator('#prod-card-0').waitFor({ timeout: 30000 });
  const tecla = await teclearMidiendo(pagina, campo);
  const cobro = await cobrarMidiendo(pagina);

  const cuerpo = await pagina.evaluate(() => window.tarvo.App.ObtenerCatalogo().then((c) => JSON.stringify(c)));
  // What the first grid draws, for the bare page to draw the same: the
  // grid's box with its cards as painted, its size, the page's styles.
  const dibujo = await pagina.evaluate(() => {
    const caja = document.querySelector('[data-testid="cuadricula-productos"]');
    const r = caja.getBoundingClientRect();
    return {
      html: caja.innerHTML,
      clase: caja.className,
      ancho: r.width,
      alto: r.height,
      estilos: [...document.querySelectorAll('link[rel="stylesheet"]')].map((l) => l.href),
      tarjetas: caja.querySelectorAll('[id^="prod-card-"]').length,
    };
  });

  // The floor, on the bare page in the same browser: the same answer parsed,
  // and for the first grid the same cards drawn in a box of the same size
  // with the same styles.
  const minima = await contexto.newPage();
  await minima.goto(`${terminal.origen}/copia-pagina.js`);
  await minima.setContent(PAGINA_MINIMA);
  await minima.evaluate(MEDIDOR);
  await minima.evaluate((c) => window.__cargar(c), cuerpo);
  const teclaBase = await teclearMidiendo(minima, minima.locator('#q'));
  await minima.evaluate(PREPARAR_CARTAS, dibujo);

  // A load of each in turn, so that the machine's drifting load weighs on
  // both medians alike; the first of each warms the code up.
  const cargas = [];
  const cargasBase = [];
  for (let i = 0; i <= CARGAS; i++) {
    const c = await cargarMostrador(pagina);
    const base = await minima.evaluate((x) => window.__cartas(x), cuerpo);
    if (i > 0) {
      cargas.push(c);
      cargasBase.push(base);
    }
  }
  const carga = mediana(cargas.map((c) => c.desdeRespuesta));
  const cargaRed = mediana(cargas.map((c) => c.desdeRed));
  const cargaBase = mediana(cargasBase);
  console.log(`${PRODUCTOS} productos: una tecla más en la búsqueda hasta la cuadrícula dispuesta: ${tecla.trabajo.toFixed(1)} ms (mediana) ` +
    `frente a ${teclaBase.trabajo.toFixed(1)} ms en la página mínima: ${(tecla.trabajo / teclaBase.trabajo).toFixed(2)}`);
  console.log(`  y hasta el cuadro pintado: ${tecla.pintada.toFixed(1)} ms frente a ${teclaBase.pintada.toFixed(1)} ms: ${(tecla.pintada / teclaBase.pintada).toFixed(2)}`);
  console.log(`respuesta del catálogo entregada por el puente hasta la primera cuadrícula pintada: ${carga.toFixed(0)} ms (mediana de ${CARGAS}); ` +
    `desde el último byte recibido, con la lectura y el análisis del puente: ${cargaRed.toFixed(0)} ms ` +
    `frente a ${cargaBase.toFixed(0)} ms del mismo análisis y las mismas ${dibujo.tarjetas} tarjetas pintadas en la página mínima: ` +
    `${(cargaRed / cargaBase).toFixed(2)} (desde la respuesta entregada: ${(carga / cargaBase).toFixed(2)})`);
  console.log(`cobro de 10 líneas y 2 pagos, de "Cobrar" a "Acciones de Venta" pintado: ${cobro.cobro.toFixed(1)} ms (mediana de ${VENTAS}) ` +
    `frente a ${cobro.piso.toFixed(1)} ms de la misma venta por el puente y un elemento pintado: ${(cobro.cobro / cobro.piso).toFixed(2)}`);
  // With TARVO_BENCH_TRAZA=1, one more load under a trace: where the main
  // thread's time goes from the answer's last byte to the painted card.
  if (process.env.TARVO_BENCH_TRAZA) {
    const lineas = await trazarPaso(contexto, pagina, () => cargarMostrador(pagina), { desde: 'catalogo-recibido', hasta: 'primera-tarjeta-pintada' });
    console.log(lineas.join('\n'));
    // The driver keeps DevTools' network domain on, which copies and decodes
    // every answer's body at its end; the bare page gets its text by
    // evaluate and pays none of it. What one such session costs this load:
    // loads in turn with and without a second one.
    const con = [];
    const sin = [];
    for (let i = 0; i < CARGAS; i++) {
      const red = await contexto.newCDPSession(pagina);
      await red.send('Network.enable');
      con.push((await cargarMostrador(pagina)).desdeRed);
      await red.detach();
      sin.push((await cargarMostrador(pagina)).desdeRed);
    }
    console.log(`la misma carga con una segunda sesión de DevTools que observa la red: ${mediana(con).toFixed(0)} ms frente a ${mediana(sin).toFixed(0)} ms ` +
      `con solo la del conductor: cada sesión cuesta unos ${(mediana(con) - mediana(sin)).toFixed(0)} ms de esta carga`);
  }
} finally {
  await nav.cerrar();
  await terminal.cerrar();
}
