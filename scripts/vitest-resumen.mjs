// Runs Vitest and prints its totals as "N passed, M failed".
import { spawnSync } from 'node:child_process';
import { readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const frontend = path.resolve(import.meta.dirname, '../frontend');
const informe = path.join(tmpdir(), `vitest-${process.pid}.json`);
const r = spawnSync('npx', ['vitest', 'run', '--reporter=default', '--reporter=json', `--outputFile=${informe}`],
  { cwd: frontend, stdio: 'inherit' });
let pasaron = 0;
let fallaron = 0;
try {
  const datos = JSON.parse(readFileSync(informe, 'utf8'));
  pasaron = datos.numPassedTests;
  fallaron = datos.numFailedTests + (datos.numFailedTestSuites || 0);
  // One line per failure, repeated at the end: a long run's log is often read from its tail.
  for (const archivo of datos.testResults ?? []) {
    const nombre = path.relative(frontend, archivo.name);
    const fallidas = (archivo.assertionResults ?? []).filter((a) => a.status === 'failed');
    if (!fallidas.length && archivo.status === 'failed') {
      console.log(`  FALLA ${nombre}: ${String(archivo.message ?? '').split('\n')[0]}`);
    }
    for (const a of fallidas) {
      console.log(`  FALLA ${nombre} › ${a.fullName}: ${String(a.failureMessages?.[0] ?? '').split('\n')[0]}`);
    }
  }
  rmSync(informe, { force: true });
} catch {
  fallaron = 1;
}
if (r.status !== 0 && fallaron === 0) {
  // An error outside every test (a timer that outlived its test's page).
  console.log('  FALLA vitest: un error fuera de las pruebas ("Unhandled Errors" en la salida)');
  fallaron = 1;
}
console.log(`vitest: ${pasaron} passed, ${fallaron} failed`);
process.exit(fallaron ? 1 : 0);
