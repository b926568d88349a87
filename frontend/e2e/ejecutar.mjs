// Runs every end-to-end file in e2e/pruebas/ and prints "N passed, M failed,
// K skipped". A road that skips (a tool missing here) is counted apart; with
// TARVO_E2E_SIN_OMITIR=1 (a machine that scripts/setup prepared) a skip
// fails the run. Each road has a time limit, so none hangs the run.
//
// The files run side by side, each in a process of its own: every road
// starts its own terminal, stand-in, print scheduler and browser on free
// ports and in folders of its own, so they share nothing. TARVO_E2E_PARALELO
// sets how many at once (by default one per core, at most four); a file's
// roads run one after another, and its lines are printed together when it
// ends.
import { spawn } from 'node:child_process';
import { readdirSync, mkdirSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import path from 'node:path';
import { ARTEFACTOS } from './terminal.mjs';
import { Omitida } from './omitir.mjs';

const carpeta = path.join(import.meta.dirname, 'pruebas');
const sinOmitir = process.env.TARVO_E2E_SIN_OMITIR === '1';
const LIMITE_MS = Number(process.env.TARVO_E2E_LIMITE_MS) || 5 * 60 * 1000;
const RESULTADO = '@@e2e-resultado ';

function conLimite(promesa, ms) {
  let reloj;
  const limite = new Promise((_, rechazar) => {
    reloj = setTimeout(() => rechazar(new Error(`la prueba no terminó en ${Math.round(ms / 1000)} s`)), ms);
  });
  return Promise.race([promesa, limite]).finally(() => clearTimeout(reloj));
}

// One file's roads, in this process; the counts go out as the last line.
async function correrArchivo(archivo, filtro) {
  const cuenta = { pasaron: 0, fallaron: 0, omitidas: 0, fallas: [] };
  const pruebas = [];
  const mod = await import(path.join(carpeta, archivo));
  mod.default({ prueba: (nombre, fn) => pruebas.push({ nombre, fn }) });
  for (const { nombre, fn } of pruebas) {
    if (filtro && !nombre.includes(filtro)) continue;
    const t0 = Date.now();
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
        cuenta.fallas.push(`  FALLA ${archivo} › ${nombre}: ${String(e?.message ?? e).split('\n')[0]}`);
      }
    }
  }
  console.log(RESULTADO + JSON.stringify(cuenta));
}

// A file in a child process: its output, held until it ends, and its counts.
function correrAparte(archivo, filtro) {
  return new Promise((resolve) => {
    const args = [import.meta.filename, '--archivo', archivo, ...(filtro ? [filtro] : [])];
    const hijo = spawn(process.execPath, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    let salida = '';
    hijo.stdout.on('data', (d) => { salida += d; });
    hijo.stderr.on('data', (d) => { salida += d; });
    hijo.once('close', (codigo, senal) => {
      const i = salida.lastIndexOf(RESULTADO);
      if (i >= 0) {
        const linea = salida.slice(i + RESULTADO.length).split('\n')[0];
        resolve({ texto: salida.slice(0, i), cuenta: JSON.parse(linea) });
        return;
      }
      const motivo = `  FALLA ${archivo}: el proceso terminó (${senal ?? codigo}) sin dar sus cuentas`;
      resolve({ texto: `${salida}${motivo}\n`, cuenta: { pasaron: 0, fallaron: 1, omitidas: 0, fallas: [motivo] } });
    });
  });
}

async function correrTodo(filtro) {
  const archivos = readdirSync(carpeta).filter((f) => f.endsWith('.mjs')).sort();
  const paralelo = Math.max(1, Number(process.env.TARVO_E2E_PARALELO) || Math.min(4, availableParallelism()));
  let pasaron = 0;
  let fallaron = 0;
  let omitidas = 0;
  // Repeated at the end: a long run's log is often read from its tail.
  const fallas = [];
  let siguiente = 0;
  const trabajador = async () => {
    while (siguiente < archivos.length) {
      const archivo = archivos[siguiente++];
      const { texto, cuenta } = await correrAparte(archivo, filtro);
      process.stdout.write(texto);
      pasaron += cuenta.pasaron;
      fallaron += cuenta.fallaron;
      omitidas += cuenta.omitidas;
      fallas.push(...cuenta.fallas);
    }
  };
  await Promise.all(Array.from({ length: Math.min(paralelo, archivos.length) }, trabajador));
  for (const f of fallas) console.log(f);
  console.log(`e2e: ${pasaron} passed, ${fallaron} failed, ${omitidas} skipped`);
  if (omitidas && sinOmitir) console.log('e2e: esta máquina la preparó scripts/setup: una prueba omitida es un fallo');
  process.exit(fallaron || (omitidas && sinOmitir) ? 1 : 0);
}

mkdirSync(ARTEFACTOS, { recursive: true });
// The roads' terminals keep their credentials in their own configuration
// folders: a session bus would put every road's in the same keyring.
delete process.env.DBUS_SESSION_BUS_ADDRESS;
const argumentos = process.argv.slice(2);
if (argumentos[0] === '--archivo') {
  await correrArchivo(argumentos[1], argumentos[2] || '');
  process.exit(0);
} else {
  await correrTodo(argumentos[0] || '');
}
