// The real page in Chromium against the real executable: the first screen
// with the pre-compressed files beside the same page served uncompressed, and
// 1,000 calls from the page beside the same loop against a bare server of
// the bridge's library (bench/minimo). Run: node bench/pagina_chromium.mjs
// (after `make build PRESET=release`; PRESET picks the build).
import { spawn } from 'node:child_process';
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

const terminal = await iniciarTerminal();
const minimo = await servidorMinimo();
try {
  const comprimida = await primeraPantalla(terminal.url, {});
  const plana = await primeraPantalla(terminal.url, { 'Accept-Encoding': 'identity' });
  const puente = await llamadas(terminal.url, 'GetConfig', terminal.secreto);
  const base = await llamadas(minimo.origen + '/', 'Eco', '');
  console.log(`primera pantalla: ${comprimida.ms.toFixed(0)} ms (${comprimida.codificacion}) frente a ` +
    `${plana.ms.toFixed(0)} ms sin comprimir (${plana.codificacion}): ${(comprimida.ms / plana.ms).toFixed(2)}`);
  console.log(`${LLAMADAS} llamadas GetConfig desde la página: ${puente.toFixed(0)} ms frente a ` +
    `${base.toFixed(0)} ms contra el servidor mínimo: ${(puente / base).toFixed(2)}`);
} finally {
  minimo.cerrar();
  await terminal.cerrar();
}
