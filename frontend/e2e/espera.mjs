// Waiting in the end-to-end roads: a condition polled until it gives a
// value, or a clear error naming what never came.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

export async function esperar(condicion, descripcion, limiteMs = 20000, pasoMs = 100) {
  const fin = Date.now() + limiteMs;
  for (;;) {
    const v = await condicion();
    if (v) return v;
    if (Date.now() > fin) throw new Error(`no llegó: ${descripcion}`);
    await new Promise((r) => setTimeout(r, pasoMs));
  }
}

// The capture printers' drawn documents, in order, each with its printer and
// its texts in drawing order (a long line may wrap into two).
export function documentosCapturados(carpeta) {
  return readdirSync(carpeta).filter((f) => f.endsWith('.json')).sort().map((f) => {
    const doc = JSON.parse(readFileSync(path.join(carpeta, f), 'utf8'));
    const texto = (doc.ops ?? []).filter((o) => o.op === 'text').map((o) => o.text).join(' ');
    return { impresora: doc.printer, texto };
  });
}
