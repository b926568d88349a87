// Runs every end-to-end file in e2e/pruebas/ and prints "N passed, N failed".
import { readdirSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { ARTEFACTOS } from './terminal.mjs';

mkdirSync(ARTEFACTOS, { recursive: true });
const carpeta = path.join(import.meta.dirname, 'pruebas');
const filtro = process.argv[2] || '';
let pasaron = 0;
let fallaron = 0;

for (const archivo of readdirSync(carpeta).filter((f) => f.endsWith('.mjs')).sort()) {
  const pruebas = [];
  const mod = await import(path.join(carpeta, archivo));
  mod.default({ prueba: (nombre, fn) => pruebas.push({ nombre, fn }) });
  for (const { nombre, fn } of pruebas) {
    if (filtro && !nombre.includes(filtro)) continue;
    const t0 = Date.now();
    try {
      await fn();
      pasaron++;
      console.log(`  ok   ${archivo} › ${nombre} (${Date.now() - t0} ms)`);
    } catch (e) {
      fallaron++;
      console.log(`  FALLA ${archivo} › ${nombre}\n${e?.stack || e}`);
    }
  }
}
console.log(`e2e: ${pasaron} passed, ${fallaron} failed`);
process.exit(fallaron ? 1 : 0);
