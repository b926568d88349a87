// Two tills counting together in headless Chromium on the real executable
// with the cloud stand-in: 2,000 live count rows at each, from an amount
// typed at till A to the frame painted at till B with its card's new
// "Físico:". Beside it, two bare pages in the same browser joined to the same
// private topic of the stand-in: one sends the same message (the 2,000 rows),
// the other applies it to a plain list of 2,000 elements and paints, the
// floor the stand-in and the browser set. Each till, and each bare page,
// has a browser of its own: a page in the background would not paint.
// Run: node bench/cuadre_colaborativo_pagina.mjs (after `make build
// PRESET=release`; PRESET picks the build).
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { abrirNavegador, iniciarTerminal, RAIZ_PROYECTO } from '../frontend/e2e/terminal.mjs';
import { iniciarNube, sesionDemo } from '../frontend/e2e/nube.mjs';
import { entrarAlMarco } from '../frontend/e2e/pruebas/sesion.mjs';
import { abrirPaginaMinima, MEDIDOR, mediana, SIN_TOPE_DE_CUADROS } from './pagina_minima.mjs';

const FILAS = Number(process.env.TARVO_BENCH_FILAS) || 2000;
const VUELTAS = 11;
const METODOS = ['Efectivo USD', 'Pago Móvil', 'Zelle', 'Punto de Venta', 'Efectivo Bs', 'PayPal', 'Biopago', 'Binance Pay (USDT)'];

const demo = JSON.parse(readFileSync(path.join(RAIZ_PROYECTO, 'tools/nube_local/semillas/demo.json'), 'utf8')).tablas;
const SEDE = demo.sedes[0].id;
const DIA = new Date(Date.now() - 10 * 3600 * 1000).toISOString().slice(0, 10);

const filas = () => Array.from({ length: FILAS }, (_, i) => ({
  id: `bench-${i}`, metodo: METODOS[i % METODOS.length], monto: String(10 + (i % 7)), moneda: 'USD',
  referencia: `R${i}`, banco: 'Banesco', cliente: `Cliente ${i}`, updated_at: Date.now(),
}));

// The branch's cloud draft holds the 2,000 rows, so both tills load them.
async function sembrarBorrador(nube, token) {
  const r = await fetch(`${nube.SUPABASE_URL}/rest/v1/caja_drafts?on_conflict=sede_id`, {
    method: 'POST',
    headers: { apikey: nube.SUPABASE_KEY, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', Prefer: 'resolution=merge-duplicates' },
    body: JSON.stringify({ sede_id: SEDE, transacciones: filas(), metodos_custom: [], fecha_cierre: DIA, updated_at: new Date().toISOString() }),
  });
  if (!r.ok) throw new Error(`caja_drafts: ${r.status}`);
}

async function abrirCaja(nube, token, contexto) {
  const terminal = await iniciarTerminal({ entorno: { SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY } });
  const pagina = await contexto.newPage();
  pagina.setDefaultTimeout(120000);
  if (process.env.TARVO_BENCH_PASOS) pagina.on('console', (m) => console.error(`[página ${terminal.origen}] ${m.text().slice(0, 200)}`));
  await entrarAlMarco(pagina, terminal);
  await pagina.evaluate(async ([t, s]) => { await window.tarvo.App.UpdateConfig(0, '', t, s); }, [token, SEDE]);
  await pagina.getByRole('button', { name: 'Menú Principal' }).click();
  await pagina.getByRole('navigation', { name: 'Menú Principal' }).getByRole('button', { name: 'Cierre de Caja' }).click();
  await pagina.getByRole('heading', { name: 'Cierre de Caja' }).waitFor();
  const invitacion = pagina.getByRole('button', { name: 'Ya sé operar' });
  if (await invitacion.isVisible().catch(() => false)) await invitacion.click();
  // The frame-painted probe the measure waits on, as on the bare pages.
  await pagina.evaluate(MEDIDOR);
  return { terminal, pagina };
}

// The Zelle card's "Físico:" figure.
const FISICO = () => [...document.querySelectorAll('section[aria-label="Zelle"] span')].find((e) => e.textContent.startsWith('Físico: '))?.textContent;

// In till B: the wall-clock time the Zelle card's figure leaves `antes`,
// once painted, and the figure.
const esperarFisico = ([antes, leer]) => new Promise((fin) => {
  const fisico = new Function(`return (${leer})()`);
  const mirar = () => {
    const ahora = fisico();
    if (ahora === antes) { requestAnimationFrame(mirar); return; }
    window.__trasPintar(() => fin([performance.timeOrigin + performance.now(), ahora]));
  };
  mirar();
});

// In till A: types `valor` into the amount of the seeded Zelle row "R2"
// (its own customer rows are not the other till's); the wall-clock start.
const teclear = (valor) => {
  const ref = [...document.querySelectorAll('section[aria-label="Zelle"] input[aria-label^="Referencia de la fila"]')].find((i) => i.value === 'R2');
  const campo = ref.closest('[role="row"]').querySelector('input[aria-label^="Monto de la fila"]');
  const poner = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  const t0 = performance.timeOrigin + performance.now();
  poner.call(campo, valor);
  campo.dispatchEvent(new Event('input', { bubbles: true }));
  return t0;
};

// The bare pages: a socket joined to the private topic with the session.
const SOCKET = `
window.__unir = ({ url, clave, token, tema }) => new Promise((listo) => {
  const ws = new WebSocket(url.replace(/^http/, 'ws') + '/realtime/v1/websocket?apikey=' + encodeURIComponent(clave) + '&vsn=2.0.0');
  const topico = 'realtime:' + tema;
  let ref = 1;
  window.__enviar = (payload) => ws.send(JSON.stringify(['1', String(++ref), topico, 'broadcast', { type: 'broadcast', event: 'state_update', payload }]));
  ws.onopen = () => ws.send(JSON.stringify(['1', '1', topico, 'phx_join', { config: { private: true, broadcast: { self: false }, presence: { key: '' }, postgres_changes: [] }, access_token: token }]));
  ws.onmessage = (m) => {
    const [, r, , evento, carga] = JSON.parse(m.data);
    if (evento === 'phx_reply' && r === '1') listo(carga.status);
    if (evento === 'broadcast') window.__alLlegar?.(carga.payload);
  };
});`;

const LISTA = `<ul id="l"></ul><script>${SOCKET}
  const lista = document.getElementById('l');
  window.__poner = (filas) => { lista.replaceChildren(...filas.map((f) => { const li = document.createElement('li'); li.id = f.id; li.textContent = f.metodo + ' ' + f.monto; return li; })); };
  // The message applied to the plain list: each row's element rewritten.
  window.__esperar = (valor) => new Promise((fin) => {
    window.__alLlegar = (p) => {
      for (const f of p.transacciones) { const e = document.getElementById(f.id); if (e) e.textContent = f.metodo + ' ' + f.monto; }
      if (document.getElementById('bench-2').textContent.endsWith(' ' + valor)) window.__trasPintar(() => fin(performance.timeOrigin + performance.now()));
    };
  });
</script>`;

async function main() {
  const nube = await iniciarNube();
  if (!nube) throw new Error('sin tarvo-nube-local junto al ejecutable');
  const token = (await sesionDemo(nube)).access_token;
  await sembrarBorrador(nube, token);
  const nav = await abrirNavegador({ ancho: 1024, alto: 768, argumentos: SIN_TOPE_DE_CUADROS });
  const navB = await abrirNavegador({ ancho: 1024, alto: 768, argumentos: SIN_TOPE_DE_CUADROS });
  const cajas = [];
  try {
    const paso = (t) => process.env.TARVO_BENCH_PASOS && console.error(`[bench] ${t}`);
    const a = await abrirCaja(nube, token, nav.contexto);
    paso('caja A en el cuadre');
    cajas.push(a);
    // Till B in a browser of its own, as at another machine: a page in the
    // background of the same browser would not paint.
    const b = await abrirCaja(nube, token, navB.contexto);
    cajas.push(b);
    paso('caja B en el cuadre');
    for (const c of cajas) await c.pagina.getByText('2 en línea (Colaborativo)').waitFor();
    paso('las dos en línea');
    await a.pagina.getByRole('region', { name: 'Zelle', exact: true }).getByRole('button', { expanded: false }).first().click();
    await a.pagina.locator('section[aria-label="Zelle"] input[aria-label^="Monto de la fila"]').first().waitFor();

    if (process.env.TARVO_BENCH_PASOS) {
      await b.pagina.getByRole('region', { name: 'Zelle', exact: true }).getByRole('button', { expanded: false }).first().click();
      for (const [n, p] of [['A', a.pagina], ['B', b.pagina]]) {
        paso(`${n}: ${await p.evaluate(FISICO)} ${JSON.stringify(await p.evaluate(() => [...document.querySelectorAll('section[aria-label="Zelle"] input[aria-label^="Referencia"]')].map((i) => i.value)))}`);
      }
    }
    const real = [];
    for (let i = 0; i < VUELTAS; i++) {
      const antes = await b.pagina.evaluate(FISICO);
      const fin = b.pagina.evaluate(esperarFisico, [antes, FISICO.toString()]);
      fin.catch(() => {});  // an error at A is the one to show
      const t0 = await a.pagina.evaluate(teclear, String(100 + i));
      const [t1, visto] = await fin;
      const enA = await a.pagina.evaluate(FISICO);
      if (visto !== enA) throw new Error(`la caja B muestra ${visto}, la A ${enA}`);
      real.push(t1 - t0);
      // The next edit comes after the cloud save of this one.
      await a.pagina.waitForTimeout(600);
    }

    const uno = await abrirPaginaMinima(nav.contexto, cajas[0].terminal, LISTA);
    const dos = await abrirPaginaMinima(navB.contexto, cajas[1].terminal, LISTA);
    const datos = { url: nube.SUPABASE_URL, clave: nube.SUPABASE_KEY, token, tema: `caja-sync-${SEDE}` };
    for (const p of [uno, dos]) {
      const r = await p.evaluate((d) => window.__unir(d), datos);
      if (r !== 'ok') throw new Error(`la página desnuda no se unió: ${r}`);
      await p.evaluate((f) => window.__poner(f), filas());
    }
    const metodos = await a.pagina.evaluate(() => [...document.querySelectorAll('section[aria-label]')].map((s) => ({ id: s.getAttribute('aria-label') })));
    const desnudo = [];
    for (let i = 0; i < VUELTAS; i++) {
      const valor = String(200 + i);
      const mensaje = { transacciones: filas().map((f) => (f.id === 'bench-2' ? { ...f, monto: valor } : f)), metodos };
      const fin = dos.evaluate((v) => window.__esperar(v), valor);
      const t0 = await uno.evaluate((m) => { const t = performance.timeOrigin + performance.now(); window.__enviar(m); return t; }, mensaje);
      desnudo.push((await fin) - t0);
    }
    const [mr, md] = [mediana(real), mediana(desnudo)];
    console.log(`edición en la caja A → cuadro pintado en la caja B, ${FILAS} filas vivas (mediana de ${VUELTAS}): ${mr.toFixed(1)} ms`);
    console.log(`el mismo mensaje entre dos páginas desnudas por la nube local, lista de ${FILAS} (mediana de ${VUELTAS}): ${md.toFixed(1)} ms`);
    console.log(`razón: ${(mr / md).toFixed(2)} (objetivo ≤ 1,5)`);
  } finally {
    for (const c of cajas) await c.terminal.cerrar();
    await nav.cerrar();
    await navB.cerrar();
    nube.cerrar();
  }
}

await main();
