// The real page in Chromium against the real executable: the first screen
// with the pre-compressed files beside the same page served uncompressed;
// navigation to the lock screen painted beside the same built files from a
// plain static server (bench/servidor_estatico.mjs), cold, warm, and warm
// once the page's copy has settled: once with the back end's answers to the
// first screen's calls recorded and served as files, so that the same lock
// screen is painted, and once without them, where the page has no back end
// and the figure is its first frame; and 1,000 calls from the page
// beside the same loop against a bare server of the bridge's library
// (bench/minimo). Run: node bench/pagina_chromium.mjs
// (after `make build PRESET=release`; PRESET picks the build).
import { spawn } from 'node:child_process';
import { Worker } from 'node:worker_threads';
import path from 'node:path';
import { abrirNavegador, iniciarTerminal, RAIZ_PROYECTO } from '../frontend/e2e/terminal.mjs';

const VUELTAS = 7;
const LLAMADAS = 1000;
const build = path.join(RAIZ_PROYECTO, 'build', process.env.PRESET || 'release');
process.env.TARVO_EJECUTABLE ||= path.join(build, 'bin', 'tarvo-pos');

const mediana = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function primeraPantalla(url, cabeceras) {
  const tiempos = [];
  let codificacion = '';
  for (let i = 0; i < VUELTAS; i++) {
    const nav = await abrirNavegador();  // a fresh profile: nothing cached
    try {
      await nav.contexto.setExtraHTTPHeaders(cabeceras);
      nav.pagina.on('response', (r) => {
        if (r.url().includes('/assets/') && r.url().endsWith('.js')) codificacion = r.headers()['content-encoding'] || 'ninguna';
      });
      const t0 = performance.now();
      await nav.pagina.goto(url);
      await nav.pagina.waitForFunction(() => document.querySelector('#root')?.childElementCount > 0);
      tiempos.push(performance.now() - t0);
    } finally {
      await nav.cerrar();
    }
  }
  return { ms: mediana(tiempos), codificacion };
}

// Set before the page's own script: the moment (since navigation) of the
// first frame painted after `selector` matches, told on the console. Waiting
// for it in the page (waitForFunction) would compile the driver's own script
// there, on the page's thread, once the load event has fired: a page that
// paints after its load event would pay for that before its frame.
const PINTADO = 'pintado:';
const MARCAR_PINTADO = ([selector, prefijo]) => {
  const vigia = new MutationObserver(() => {
    if (!document.querySelector(selector)) return;
    vigia.disconnect();
    requestAnimationFrame(() => {
      const canal = new MessageChannel();
      canal.port1.onmessage = () => { console.debug(prefijo + performance.now()); };
      canal.port2.postMessage(0);
    });
  });
  vigia.observe(document, { childList: true, subtree: true });
};
const momentoPintado = (pagina) => pagina.waitForEvent('console', { predicate: (m) => m.text().startsWith(PINTADO), timeout: 60000 })
  .then((m) => Number(m.text().slice(PINTADO.length)));

const PANTALLA_BLOQUEO = 'input[placeholder="Correo electrónico"]';
const PRIMER_CUADRO = '#root > *';

// Cold: a fresh profile per round. Warm: the same browser, which keeps the
// hashed assets, navigating again from a blank page at once; settled: once
// more, after the page's copy (where it has one) has taken the page and a
// pause, as a reload later in the day finds it.
const PAUSA_ASENTADO_MS = 2000;
async function hastaPintar(url, selector, { conCopia = false, vueltas = 3 } = {}) {
  const frio = [];
  const tibio = [];
  const asentado = [];
  for (let i = 0; i < vueltas; i++) {
    const nav = await abrirNavegador();
    try {
      await nav.contexto.addInitScript(MARCAR_PINTADO, [selector, PINTADO]);
      for (const lista of [frio, tibio, asentado]) {
        if (lista === asentado) {
          if (conCopia) await nav.pagina.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 60000 });
          await new Promise((r) => { setTimeout(r, PAUSA_ASENTADO_MS); });
        }
        await nav.pagina.goto('about:blank');
        const pintado = momentoPintado(nav.pagina);
        await nav.pagina.goto(url);
        lista.push(await pintado);
      }
    } finally {
      await nav.cerrar();
    }
  }
  return { frio: mediana(frio), tibio: mediana(tibio), asentado: mediana(asentado) };
}

// The plain static server, in a thread of its own so that this script's
// driving of the browser does not slow it down.
async function servidorEstatico(respuestas = null) {
  const hilo = new Worker(new URL('./servidor_estatico.mjs', import.meta.url), {
    workerData: { dist: path.join(build, 'pagina'), comprimidos: path.join(build, 'pagina_comprimida'), respuestas },
  });
  const origen = await new Promise((resolve, reject) => { hilo.once('message', resolve); hilo.once('error', reject); });
  return { origen, cerrar: () => hilo.terminate() };
}

// The back end's answers to every call the page makes until its lock
// screen is painted (and a moment after), by path and by path and body.
async function grabarRespuestas(terminal) {
  const respuestas = new Map();
  const nav = await abrirNavegador();
  try {
    const pendientes = [];
    nav.pagina.on('response', (r) => {
      const u = new URL(r.url());
      if (!u.pathname.startsWith('/api/') || u.pathname === '/api/eventos') return;
      pendientes.push(r.body().then((cuerpo) => {
        const grabada = { estado: r.status(), tipo: r.headers()['content-type'] || 'application/json', cuerpo };
        respuestas.set(`${u.pathname} ${r.request().postData() ?? ''}`, grabada);
        if (!respuestas.has(u.pathname)) respuestas.set(u.pathname, grabada);
      }, () => {}));
    });
    await nav.pagina.goto(terminal.url);
    await nav.pagina.locator(PANTALLA_BLOQUEO).waitFor();
    await new Promise((r) => { setTimeout(r, 1000); });
    await Promise.all(pendientes);
  } finally {
    await nav.cerrar();
  }
  return respuestas;
}

async function llamadas(url, op, secreto) {
  const nav = await abrirNavegador();
  try {
    await nav.pagina.goto(url);
    const tiempos = [];
    for (let i = 0; i < 3; i++) {
      tiempos.push(await nav.pagina.evaluate(async ({ op, secreto, n }) => {
        const t0 = performance.now();
        for (let k = 0; k < n; k++) {
          const r = await fetch(`/api/${op}`, {
            method: 'POST', headers: { 'Content-Type': 'application/json', 'X-Tarvo-Secreto': secreto }, body: '[]',
          });
          await r.text();
        }
        return performance.now() - t0;
      }, { op, secreto, n: LLAMADAS }));
    }
    return mediana(tiempos);
  } finally {
    await nav.cerrar();
  }
}

async function servidorMinimo() {
  const hijo = spawn(path.join(build, 'bench', 'servidor_minimo'), [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const origen = await new Promise((resolve) => hijo.stdout.once('data', (d) => resolve(String(d).trim())));
  return { origen, cerrar: () => hijo.stdin.end() };
}

// A till linked with a test credential, so that its first face is the lock screen.
async function vincular(terminal) {
  const nav = await abrirNavegador();
  try {
    await nav.pagina.goto(terminal.url);
    await nav.pagina.waitForFunction(() => window.tarvo?.App?.UpdateConfig, null, { timeout: 10000 });
    await nav.pagina.evaluate(() => window.tarvo.App.UpdateConfig(0, '', 'token-bench', 'sede-bench'));
  } finally {
    await nav.cerrar();
  }
}

const terminal = await iniciarTerminal();
await vincular(terminal);
const minimo = await servidorMinimo();
const estatico = await servidorEstatico();
const grabado = await servidorEstatico(await grabarRespuestas(terminal));
try {
  const comprimida = await primeraPantalla(terminal.url, {});
  const plana = await primeraPantalla(terminal.url, { 'Accept-Encoding': 'identity' });
  // Alternated, so both see the same load on the machine.
  const bloqueo = { frio: [], tibio: [], asentado: [] };
  const archivos = { frio: [], tibio: [], asentado: [] };
  const conRespuestas = { frio: [], tibio: [], asentado: [] };
  const enGrabado = `${grabado.origen}/#secreto=${terminal.secreto}`;
  for (let i = 0; i < 5; i++) {
    for (const [destino, url, selector, conCopia] of [
      [bloqueo, terminal.url, PANTALLA_BLOQUEO, true],
      [archivos, estatico.origen + '/', PRIMER_CUADRO, false],
      [conRespuestas, enGrabado, PANTALLA_BLOQUEO, true],
    ]) {
      const r = await hastaPintar(url, selector, { conCopia });
      for (const modo of Object.keys(destino)) destino[modo].push(r[modo]);
    }
  }
  const puente = await llamadas(terminal.url, 'GetConfig', terminal.secreto);
  const base = await llamadas(minimo.origen + '/', 'Eco', '');
  console.log(`primera pantalla: ${comprimida.ms.toFixed(0)} ms (${comprimida.codificacion}) frente a ` +
    `${plana.ms.toFixed(0)} ms sin comprimir (${plana.codificacion}): ${(comprimida.ms / plana.ms).toFixed(2)}`);
  const MODOS = { frio: 'en frío', tibio: 'en caliente', asentado: 'en caliente, con la copia de la página asentada' };
  for (const modo of Object.keys(MODOS)) {
    const p = mediana(bloqueo[modo]);
    const r = mediana(archivos[modo]);
    const g = mediana(conRespuestas[modo]);
    console.log(`pantalla de bloqueo pintada (${MODOS[modo]}): ${p.toFixed(0)} ms frente a ` +
      `${g.toFixed(0)} ms de la misma pantalla con los mismos archivos y las respuestas grabadas de un servidor estático: ${(p / g).toFixed(2)}; ` +
      `${r.toFixed(0)} ms del primer cuadro sin respuestas: ${(p / r).toFixed(2)}`);
  }
  console.log(`${LLAMADAS} llamadas GetConfig desde la página: ${puente.toFixed(0)} ms frente a ` +
    `${base.toFixed(0)} ms contra el servidor mínimo: ${(puente / base).toFixed(2)}`);
} finally {
  estatico.cerrar();
  grabado.cerrar();
  minimo.cerrar();
  await terminal.cerrar();
}
