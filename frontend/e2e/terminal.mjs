// Starts the real executable headless and a Chromium page on it.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { esperar } from './espera.mjs';

// A store's machine keeps the company's time (the demo's is Caracas): the
// screens' "Hoy" and the stand-in's "@hoy" are read on the machine's clock,
// the till's business day on the company's. Every process a road starts
// (the till, the stand-in, the browser) inherits it.
process.env.TZ = 'America/Caracas';

const RAIZ = path.resolve(import.meta.dirname, '../..');

export function ejecutable() {
  return process.env.TARVO_EJECUTABLE || path.join(RAIZ, 'build', process.env.PRESET || 'debug', 'bin', 'tarvo-pos');
}

// A port a road hands to a program that binds it later, or again after a
// restart: taken below the range the system hands out for outgoing
// connections and for port 0, so that nothing else on the machine (another
// road's browser, a till's cloud client) can take it in between.
function rangoEfimero() {
  try {
    const [bajo] = readFileSync('/proc/sys/net/ipv4/ip_local_port_range', 'utf8').trim().split(/\s+/).map(Number);
    if (bajo > 12000) return bajo;
  } catch {
    // Not Linux: the usual bound.
  }
  return 32768;
}

const intentarPuerto = (puerto) => new Promise((resolve) => {
  const s = createServer();
  s.once('error', () => resolve(false));
  s.listen(puerto, '127.0.0.1', () => s.close(() => resolve(true)));
});

export async function puertoLibre() {
  const tope = rangoEfimero();
  for (let i = 0; i < 200; i++) {
    const puerto = 10000 + Math.floor(Math.random() * (tope - 10000));
    if (await intentarPuerto(puerto)) return puerto;
  }
  throw new Error('sin puerto libre por debajo de los efímeros');
}

export const RAIZ_PROYECTO = RAIZ;

function grupoVivo(pid) {
  try {
    process.kill(-pid, 0);
    return true;
  } catch {
    return false;
  }
}

// `programa` ([orden, ...argumentos]) starts something else that starts
// the terminal, such as `make run`'s script; it runs in a process group of
// its own so that stopping it stops everything it started. `conf` and
// `puerto` start it again on the folder and port of an earlier run, as the
// window does (its port is fixed).
export async function iniciarTerminal({ entorno = {}, programa = null, conf: confDada = null, puerto = 0 } = {}) {
  const conf = confDada ?? mkdtempSync(path.join(tmpdir(), 'tarvo-e2e-'));
  const bloqueo = await puertoLibre();
  const [orden, ...argumentos] = programa ?? [ejecutable()];
  const hijo = spawn(orden, argumentos, {
    detached: Boolean(programa),
    env: {
      ...process.env,
      XDG_CONFIG_HOME: conf,
      TARVO_SIN_VENTANA: '1',
      TARVO_PUERTO: String(puerto),
      TARVO_PUERTO_BLOQUEO: String(bloqueo),
      ...entorno,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let errores = '';
  let salida = '';
  hijo.stderr.on('data', (d) => { errores += d; });
  const direccion = await new Promise((resolve, reject) => {
    const limite = setTimeout(() => reject(new Error(`el terminal no arrancó:\n${errores}`)), 60000);
    hijo.stdout.on('data', (d) => {
      salida += d;
      const m = salida.match(/abre (http:\/\/127\.0\.0\.1:\d+)\/#secreto=([0-9a-f]+)/);
      if (m) { clearTimeout(limite); resolve({ origen: m[1], secreto: m[2] }); }
    });
    hijo.once('exit', (c) => reject(new Error(`el terminal terminó (${c}):\n${errores}`)));
  });
  // Stops it and keeps its folder; `cerrar` also removes the folder.
  const detener = async () => {
    if (hijo.exitCode === null) {
      if (programa) process.kill(-hijo.pid, 'SIGTERM');
      else hijo.kill('SIGTERM');
      await new Promise((r) => { hijo.once('exit', r); setTimeout(r, 8000); });
    }
    // The script may end before the terminal it started has shut down.
    for (let i = 0; programa && i < 80 && grupoVivo(hijo.pid); i++) await new Promise((r) => setTimeout(r, 100));
  };
  const cerrar = async () => {
    await detener();
    rmSync(conf, { recursive: true, force: true });
  };
  return {
    ...direccion, url: `${direccion.origen}/#secreto=${direccion.secreto}`, conf, detener, cerrar,
    errores: () => errores, salida: () => salida,
  };
}

// `argumentos`: further Chromium switches (the benchmarks lift the frame cap).
// `perfil`: a folder of the caller's for the browser's data, kept on closing
// (the window's web data under the terminal's configuration folder).
// The last text of every page closed during the current road.
export const vistasAlCerrar = [];

const sinRelojFalso = () => Object.fromEntries(Object.entries(process.env)
  .filter(([k, v]) => !k.startsWith('FAKETIME') && !(k === 'LD_PRELOAD' && v.includes('faketime'))));

export async function abrirNavegador({ ancho = 1280, alto = 800, argumentos = [], perfil: perfilDado = null } = {}) {
  const perfil = perfilDado ?? mkdtempSync(path.join(tmpdir(), 'tarvo-chromium-'));
  const contexto = await chromium.launchPersistentContext(perfil, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: ancho, height: alto },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...argumentos],
    // Under faketime (a road run at another hour of the day) the browser
    // cannot run with the library loaded: it runs without, on a page clock
    // set to the roads' time.
    ...(process.env.FAKETIME ? { env: sinRelojFalso() } : {}),
  });
  if (process.env.FAKETIME) await contexto.clock.install({ time: Date.now() });
  // What the page said and showed, kept for the runner to print when the
  // road fails: a road's own `finally` closes the browser before that.
  const avisos = [];
  const escuchar = (p) => p.on('console', (m) => {
    if (m.type() !== 'error' && m.type() !== 'warning') return;
    avisos.push(`${m.type()}: ${m.text()}`.slice(0, 300));
    if (avisos.length > 20) avisos.shift();
  });
  contexto.pages().forEach(escuchar);
  contexto.on('page', escuchar);
  const cerrar = async () => {
    for (const p of contexto.pages()) {
      const texto = await p.evaluate(() => document.body?.innerText ?? '').catch(() => '(sin página)');
      vistasAlCerrar.push(`${p.url()}\n${texto.replace(/\s+\n/g, '\n').slice(0, 1500)}\n${avisos.join('\n')}`);
    }
    await contexto.close();
    if (!perfilDado) rmSync(perfil, { recursive: true, force: true });
  };
  return { contexto, pagina: contexto.pages()[0] ?? await contexto.newPage(), cerrar };
}

export const ARTEFACTOS = path.join(RAIZ, 'artefactos');

// The terminal's database file under a configuration folder.
export function buscarBaseDatos(carpeta) {
  for (const e of readdirSync(carpeta, { withFileTypes: true })) {
    const ruta = path.join(carpeta, e.name);
    if (e.isFile() && e.name === 'tarvo_pos.db') return ruta;
    if (e.isDirectory()) {
      const r = buscarBaseDatos(ruta);
      if (r) return r;
    }
  }
  return null;
}

// Runs SQL on the terminal's database with the sqlite3 command line.
// The till may hold the write lock a moment (a pull, a sale): wait for it
// as the till itself does rather than fail at once.
export const sqlite = (bd, orden) =>
  execFileSync('sqlite3', ['-cmd', '.timeout 10000', bd, orden], { encoding: 'utf8' }).trim();

// Links the till through the settings save, which answers before its first
// pull: the pull's stamp says it has ended.
export async function guardarEnlace(pagina, bd, token, sede) {
  await pagina.evaluate(async ([t, s]) => { await window.tarvo.App.UpdateConfig(0, '', t, s); }, [token, sede]);
  await esperar(() => sqlite(bd, 'SELECT ultima_sync_down IS NOT NULL FROM Configuracion_Local WHERE id = 1') === '1',
    'la bajada del enlace guardado');
}

// Opens the terminal's page, waits for its bridge and gives the database
// file, ready to be seeded.
export async function abrirConBase(pagina, terminal) {
  await pagina.goto(terminal.url);
  await pagina.waitForFunction(() => window.tarvo?.App?.ObtenerCatalogo, null, { timeout: 10000 });
  const bd = buscarBaseDatos(terminal.conf);
  if (!bd) throw new Error('sin base de datos del terminal');
  return bd;
}

// The lock screen's PIN sign-in, up to the main menu.
export async function entrarConPin(pagina, pin) {
  await pagina.getByRole('radio', { name: 'PIN (Offline Seguro)' }).click();
  await pagina.getByPlaceholder('****').fill(pin);
  await pagina.getByPlaceholder('****').press('Enter');
  await pagina.getByRole('button', { name: 'Menú Principal' }).waitFor({ timeout: 15000 });
}
