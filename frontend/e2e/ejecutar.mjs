// Runs every end-to-end file in e2e/pruebas/ and prints "N passed, M failed,
// K skipped". A road that skips (a tool missing here) is counted apart; with
// TARVO_E2E_SIN_OMITIR=1 (a machine that scripts/setup prepared) a skip
// fails the run. Each road has a time limit, so none hangs the run.
//
// The files run side by side in worker processes: every road starts its own
// terminal, stand-in, print scheduler and browser on free ports and in
// folders of its own, so they share nothing. TARVO_E2E_PARALELO sets how
// many at once (by default one per core, at most four); a file's roads run
// one after another, and its lines are printed together when it ends.
import { fork } from 'node:child_process';
import { readdirSync, mkdirSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS, vistasAlCerrar } from './terminal.mjs';
import { Omitida } from './omitir.mjs';

const carpeta = path.join(import.meta.dirname, 'pruebas');
const sinOmitir = process.env.TARVO_E2E_SIN_OMITIR === '1';
const LIMITE_MS = Number(process.env.TARVO_E2E_LIMITE_MS) || 5 * 60 * 1000;

function conLimite(promesa, ms) {
  let reloj;
  const limite = new Promise((_, rechazar) => {
    reloj = setTimeout(() => rechazar(new Error(`la prueba no terminó en ${Math.round(ms / 1000)} s`)), ms);
  });
  return Promise.race([promesa, limite]).finally(() => clearTimeout(reloj));
}

// One file's roads, in this process, and their counts.
async function correrArchivo(archivo, filtro) {
  const cuenta = { pasaron: 0, fallaron: 0, omitidas: 0, fallas: [] };
  const pruebas = [];
  try {
    const mod = await import(path.join(carpeta, archivo));
    mod.default({ prueba: (nombre, fn) => pruebas.push({ nombre, fn }) });
  } catch (e) {
    cuenta.fallaron++;
    console.log(`  FALLA ${archivo}: no se pudo cargar\n${e?.stack || e}`);
    cuenta.fallas.push(`  FALLA ${archivo}: no se pudo cargar: ${String(e?.message ?? e).split('\n')[0]}`);
  }
  for (const { nombre, fn } of pruebas) {
    if (filtro && !nombre.includes(filtro)) continue;
    const t0 = Date.now();
    vistasAlCerrar.length = 0;
    try {
      await conLimite(Promise.resolve().then(fn), LIMITE_MS);
      cuenta.pasaron++;
      console.log(`  ok   ${archivo} › ${nombre} (${Date.now() - t0} ms)`);
    } catch (e) {
      if (e instanceof Omitida) {
        cuenta.omitidas++;
        console.log(`  OMITIDA ${archivo} › ${nombre}: ${e.message}`);
      } else {
        cuenta.fallaron++;
        console.log(`  FALLA ${archivo} › ${nombre}\n${e?.stack || e}`);
        for (const v of vistasAlCerrar) console.log(`  --- la página al cerrarse:\n${v}`);
        cuenta.fallas.push(`  FALLA ${archivo} › ${nombre}: ${String(e?.message ?? e).split('\n')[0]}`);
      }
    }
  }
  return cuenta;
}

// A worker process runs the files it is handed, one at a time, and answers
// each with its output, held until the file ends, and its counts. Its
// modules (the browser driver among them) load once per worker.
function trabajadorDeArchivos() {
  const escrituras = { out: process.stdout.write.bind(process.stdout), err: process.stderr.write.bind(process.stderr) };
  let retenido = '';
  const retener = (trozo, codificacion, listo) => {
    retenido += typeof trozo === 'string' ? trozo : Buffer.from(trozo).toString(typeof codificacion === 'string' ? codificacion : 'utf8');
    if (typeof codificacion === 'function') codificacion();
    else if (typeof listo === 'function') listo();
    return true;
  };
  process.stdout.write = retener;
  process.stderr.write = retener;
  process.on('message', async ({ archivo, filtro }) => {
    retenido = '';
    const cuenta = await correrArchivo(archivo, filtro);
    process.send({ texto: retenido, cuenta });
  });
  process.on('disconnect', () => {
    process.stdout.write = escrituras.out;
    process.exit(0);
  });
}

// Hands the files out to `paralelo` workers as each becomes free.
function repartir(archivos, filtro, paralelo, alTerminar) {
  let siguiente = 0;
  const uno = () => new Promise((resolve) => {
    const hijo = fork(import.meta.filename, ['--trabajador'], { stdio: ['ignore', 'inherit', 'inherit', 'ipc'] });
    let actual = null;
    const dar = () => {
      if (siguiente >= archivos.length) { hijo.disconnect(); return; }
      actual = archivos[siguiente++];
      hijo.send({ archivo: actual, filtro });
    };
    hijo.on('message', ({ texto, cuenta }) => {
      alTerminar(texto, cuenta);
      actual = null;
      dar();
    });
    hijo.once('exit', (codigo, senal) => {
      if (actual) {
        const motivo = `  FALLA ${actual}: el proceso terminó (${senal ?? codigo}) sin dar sus cuentas`;
        alTerminar(`${motivo}\n`, { pasaron: 0, fallaron: 1, omitidas: 0, fallas: [motivo] });
        // The files it had not reached go to a new worker.
        uno().then(resolve);
        return;
      }
      resolve();
    });
    dar();
  });
  return Promise.all(Array.from({ length: Math.min(paralelo, archivos.length) }, uno));
}

async function correrTodo(filtro) {
  const archivos = readdirSync(carpeta).filter((f) => f.endsWith('.mjs')).sort();
  const paralelo = Math.max(1, Number(process.env.TARVO_E2E_PARALELO) || Math.min(4, availableParallelism()));
  let pasaron = 0;
  let fallaron = 0;
  let omitidas = 0;
  // Repeated at the end: a long run's log is often read from its tail.
  const fallas = [];
  await repartir(archivos, filtro, paralelo, (texto, cuenta) => {
    process.stdout.write(texto);
    pasaron += cuenta.pasaron;
    fallaron += cuenta.fallaron;
    omitidas += cuenta.omitidas;
    fallas.push(...cuenta.fallas);
  });
  for (const f of fallas) console.log(f);
  console.log(`e2e: ${pasaron} passed, ${fallaron} failed, ${omitidas} skipped`);
  if (omitidas && sinOmitir) console.log('e2e: esta máquina la preparó scripts/setup: una prueba omitida es un fallo');
  process.exit(fallaron || (omitidas && sinOmitir) ? 1 : 0);
}

mkdirSync(ARTEFACTOS, { recursive: true });
// The roads' terminals keep their credentials in their own configuration
// folders: a session bus would put every road's in the same keyring.
delete process.env.DBUS_SESSION_BUS_ADDRESS;
if (process.argv[2] === '--trabajador') trabajadorDeArchivos();
else await correrTodo(process.argv[2] || '');
