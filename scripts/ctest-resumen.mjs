// Runs ctest on a preset and prints its totals as "N passed, M failed,
// K skipped", counting GoogleTest cases, not ctest entries: a suite is one
// entry (cmake/suites_gtest.cmake) and writes its cases to a JSON report.
// An entry without a report (a plain test, or a suite that died before
// writing it) counts as one case.
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';

const preset = process.argv[2] ?? 'debug';
const raiz = path.resolve(import.meta.dirname, '..');
const informes = path.join(raiz, 'build', preset, 'informes_gtest');
rmSync(informes, { recursive: true, force: true });

const salida = await new Promise((resolve) => {
  const hijo = spawn('ctest', ['--preset', preset], { cwd: raiz, stdio: ['ignore', 'pipe', 'pipe'] });
  let texto = '';
  hijo.stdout.on('data', (d) => { process.stdout.write(d); texto += d; });
  hijo.stderr.on('data', (d) => { process.stderr.write(d); texto += d; });
  hijo.on('close', () => resolve(texto));
});

// "  3/284 Test  #12: Suite .......   Passed    0.52 sec" and its failed forms.
const entradas = new Map();
for (const m of salida.matchAll(/^\s*\d+\/\d+ Test\s+#\d+: (\S+) \.*\s*(\S.*?)\s+[\d.]+ sec$/gm))
  entradas.set(m[1], m[2] === 'Passed');
// A suite list that could not be made shows as a CMake error.
const sinListar = /CMake Error|No tests were found/.test(salida);

// Reports, by suite: the file name is the suite's with "/" as "_".
const casos = new Map();
if (existsSync(informes)) {
  for (const ejecutable of readdirSync(informes)) {
    for (const archivo of readdirSync(path.join(informes, ejecutable))) {
      const r = { pasaron: 0, fallaron: 0, omitidos: 0 };
      try {
        const datos = JSON.parse(readFileSync(path.join(informes, ejecutable, archivo), 'utf8'));
        for (const suite of datos.testsuites ?? [])
          for (const t of suite.testsuite ?? []) {
            if (t.failures?.length) r.fallaron++;
            else if (t.result === 'SKIPPED') r.omitidos++;
            else if (t.status === 'RUN') r.pasaron++;
          }
      } catch {
        r.fallaron++;
      }
      casos.set(archivo.replace(/\.json$/, ''), r);
    }
  }
}

let pasaron = 0;
let fallaron = sinListar ? 1 : 0;
let omitidos = 0;
for (const [nombre, paso] of entradas) {
  const r = casos.get(nombre.replaceAll('/', '_'));
  if (!r) {
    if (paso) pasaron++; else fallaron++;
    continue;
  }
  pasaron += r.pasaron;
  omitidos += r.omitidos;
  fallaron += r.fallaron || (paso ? 0 : 1);
}
if (entradas.size === 0) fallaron++;
console.log(`ctest ${preset}: ${pasaron} passed, ${fallaron} failed, ${omitidos} skipped`);
process.exit(fallaron ? 1 : 0);
