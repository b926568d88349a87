// Runs every end-to-end file in e2e/pruebas/ and prints "N passed, M failed,
// K skipped". A road that skips (a tool missing here) is counted apart; with
// TARVO_E2E_SIN_OMITIR=1 (a machine that scripts/setup prepared) a skip
// fails the run. Each road has a time limit, so none hangs the run.
import { readdirSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS } from './terminal.mjs';
import { Omitida } from './omitir.mjs';

mkdirSync(ARTEFACTOS, { recursive: true });
const carpeta = path.join(import.meta.dirname, 'pruebas');
const filtro = process.argv[2] || '';
const sinOmitir = process.env.TARVO_E2E_SIN_OMITIR === '1';
const LIMITE_MS = Number(process.env.TARVO_E2E_LIMITE_MS) || 5 * 60 * 1000;
let pasaron = 0;
let fallaron = 0;
let omitidas = 0;
// Repeated at the end: a long run's log is often read from its tail.
const fallas = [];

function conLimite(promesa, ms) {
  let reloj;
  const limite = new Promise((_, rechazar) => {
    reloj = setTimeout(() => rechazar(new Error(`la prueba no terminó en ${Math.round(ms / 1000)} s`)), ms);
  });
  return Promise.race([promesa, limite]).finally(() => clearTimeout(reloj));
}

for (const archivo of readdirSync(carpeta).filter((f) => f.endsWith('.mjs')).sort()) {
  const pruebas = [];
  const mod = await import(path.join(carpeta, archivo));
  mod.default({ prueba: (nombre, fn) => pruebas.push({ nombre, fn }) });
  for (const { nombre, fn } of pruebas) {
    if (filtro && !nombre.includes(filtro)) continue;
    const t0 = Date.now();
    try {
      await conLimite(Promise.resolve().then(fn), LIMITE_MS);
      pasaron++;
      console.log(`  ok   ${archivo} › ${nombre} (${Date.now() - t0} ms)`);
    } catch (e) {
      if (e instanceof Omitida) {
        omitidas++;
        console.log(`  OMITIDA ${archivo} › ${nombre}: ${e.message}`);
      } else {
        fallaron++;
        console.log(`  FALLA ${archivo} › ${nombre}\n${e?.stack || e}`);
        fallas.push(`  FALLA ${archivo} › ${nombre}: ${String(e?.message ?? e).split('\n')[0]}`);
      }
    }
  }
}
for (const f of fallas) console.log(f);
console.log(`e2e: ${pasaron} passed, ${fallaron} failed, ${omitidas} skipped`);
if (omitidas && sinOmitir) console.log('e2e: esta máquina la preparó scripts/setup: una prueba omitida es un fallo');
process.exit(fallaron || (omitidas && sinOmitir) ? 1 : 0);
