// The real page in Chromium against the real executable: the first screen
// with the pre-compressed files beside the same page served uncompressed;
// navigation to the lock screen painted beside the same built files from a
// plain static server (there the page has no back end, so it paints its
// first frame and waits), cold, warm, and warm once the page's copy has
// settled; and 1,000 calls from the page
// beside the same loop against a bare server of the bridge's library
// (bench/minimo). Run: node bench/pagina_chromium.mjs
// (after `make build PRESET=release`; PRESET picks the build).
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import http from 'node:http';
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

// The built files as they are on disk, their brotli form when the browser
// takes it, with the terminal's cache rules; nothing else.
async function servidorEstatico() {
  const dist = path.join(build, 'pagina');
  const comprimidos = path.join(build, 'pagina_comprimida');
  const tipos = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };
  const archivos = new Map();
  const recorrer = (carpeta) => {
    for (const e of readdirSync(carpeta, { withFileTypes: true })) {
      const ruta = path.join(carpeta, e.name);
      if (e.isDirectory()) { recorrer(ruta); continue; }
      const rel = '/' + path.relative(dist, ruta);
      const br = path.join(comprimidos, rel + '.br');
      archivos.set(rel, { datos: readFileSync(ruta), br: existsSync(br) ? readFileSync(br) : null, tipo: tipos[path.extname(ruta)] });
    }
  };
  recorrer(dist);
  const servidor = http.createServer((pet, resp) => {
    const ruta = pet.url === '/' ? '/index.html' : pet.url.split('?')[0];
    const a = archivos.get(ruta);
    if (!a) { resp.writeHead(404).end(); return; }
    const br = a.br && (pet.headers['accept-encoding'] || '').includes('br');
    resp.writeHead(200, {
      'Content-Type': a.tipo || 'application/octet-stream',
      'Cache-Control': ruta.startsWith('/assets/') ? 'public, max-age=31536000, immutable' : 'no-store',
      ...(br ? { 'Content-Encoding': 'br' } : {}),
    });
    resp.end(br ? a.br : a.datos);
  });
  await new Promise((r) => { servidor.listen(0, '127.0.0.1', r); });
  return { origen: `http://127.0.0.1:${servidor.address().port}`, cerrar: () => servidor.close() };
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
try {
  const comprimida = await primeraPantalla(terminal.url, {});
  const plana = await primeraPantalla(terminal.url, { 'Accept-Encoding': 'identity' });
  // Alternated, so both see the same load on the machine.
  const bloqueo = { frio: [], tibio: [], asentado: [] };
  const archivos = { frio: [], tibio: [], asentado: [] };
  for (let i = 0; i < 5; i++) {
    for (const [destino, url, selector, conCopia] of [[bloqueo, terminal.url, PANTALLA_BLOQUEO, true], [archivos, estatico.origen + '/', PRIMER_CUADRO, false]]) {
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
    console.log(`pantalla de bloqueo pintada (${MODOS[modo]}): ${p.toFixed(0)} ms frente a ` +
      `${r.toFixed(0)} ms del primer cuadro con los mismos archivos de un servidor estático: ${(p / r).toFixed(2)}`);
  }
  console.log(`${LLAMADAS} llamadas GetConfig desde la página: ${puente.toFixed(0)} ms frente a ` +
    `${base.toFixed(0)} ms contra el servidor mínimo: ${(puente / base).toFixed(2)}`);
} finally {
  estatico.cerrar();
  minimo.cerrar();
  await terminal.cerrar();
}
