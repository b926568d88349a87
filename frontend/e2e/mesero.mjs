// The demo waiter's phone, tarvo-mesero-demo beside the terminal, run
// against a stand-in: its printed request id, or the reason it filed none.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { abrirNavegador, ejecutable, iniciarTerminal } from './terminal.mjs';
import { iniciarNube } from './nube.mjs';
import { omitir } from './omitir.mjs';
import { esperar } from './espera.mjs';

export function meseroDemo(nube, ...args) {
  const binario = path.join(path.dirname(ejecutable()), 'tarvo-mesero-demo');
  try {
    return { ok: true, salida: execFileSync(binario, ['--url', nube.SUPABASE_URL, '--clave', nube.SUPABASE_KEY, ...args], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim() };
  } catch (e) {
    return { ok: false, salida: String(e.stderr ?? e.message) };
  }
}

// The first request waits for the worker to upload the pairing code.
export function primeraSolicitud(nube, ...args) {
  return esperar(() => {
    const r = meseroDemo(nube, ...args);
    if (!r.ok && !/código de terminal/.test(r.salida)) throw new Error(r.salida);
    return r.ok && r;
  }, 'el código de terminal en la nube', 15000);
}

// A till against a fresh stand-in, printing into a capture folder on the
// given printers, with a 1024 × 768 browser: what the waiter's roads share.
// `tickets()` reads the captured raw tickets in print order. `fallas`: the
// stand-in's faults.
export async function abrirCajaMesero(impresoras, { fallas = [] } = {}) {
  if (!existsSync('/usr/bin/sqlite3')) { omitir('sin sqlite3'); }
  if (!existsSync(path.join(path.dirname(ejecutable()), 'tarvo-mesero-demo'))) { omitir('sin tarvo-mesero-demo'); }
  const nube = await iniciarNube({ fallas });
  if (!nube) { omitir('sin tarvo-nube-local junto al ejecutable'); }
  const captura = mkdtempSync(path.join(tmpdir(), 'tarvo-captura-'));
  const terminal = await iniciarTerminal({
    entorno: {
      SUPABASE_URL: nube.SUPABASE_URL, SUPABASE_KEY: nube.SUPABASE_KEY,
      TARVO_PRINT_CAPTURE_DIR: captura, TARVO_PRINT_CAPTURE_PRINTERS: impresoras,
    },
  });
  const nav = await abrirNavegador({ ancho: 1024, alto: 768 });
  const tickets = () => readdirSync(captura).filter((f) => f.endsWith('.raw')).sort()
    .map((f) => readFileSync(path.join(captura, f), 'latin1'));
  const cerrar = async () => {
    await nav.cerrar();
    await terminal.cerrar();
    nube.cerrar();
    rmSync(captura, { recursive: true, force: true });
  };
  return { nube, terminal, nav, tickets, cerrar };
}
