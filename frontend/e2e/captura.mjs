// The capture printer's folder: each ticket the terminal prints lands there
// as one .raw file.
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

export const crudos = (dir) => readdirSync(dir).filter((n) => n.endsWith('.raw')).sort()
  .map((n) => readFileSync(path.join(dir, n), 'latin1'));

// The n-th ticket, once it is there (10 s at most).
export async function esperarCrudos(dir, n) {
  for (let i = 0; i < 100 && crudos(dir).length < n; i++) await new Promise((r) => setTimeout(r, 100));
  const t = crudos(dir);
  assert.equal(t.length, n, `la impresora recibió ${t.length} de ${n} tickets`);
  return t[n - 1];
}
