// The page's layers: core imports no later subsystem, and only the bridge
// module touches the bound back-end object.
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

const SRC = path.resolve(import.meta.dirname, '..');
const POSTERIORES = ['pos', 'printing', 'orders', 'closing', 'sync', 'waiter', 'app'];

function fuentes(carpeta) {
  return readdirSync(carpeta, { withFileTypes: true, recursive: true })
    .filter((e) => e.isFile() && /\.(js|jsx)$/.test(e.name))
    .map((e) => path.join(e.parentPath ?? e.path, e.name));
}

const importaciones = (archivo) => [...readFileSync(archivo, 'utf8').matchAll(/(?:from|import)\s*\(?\s*['"]([^'"]+)['"]/g)].map((m) => m[1]);
const relativo = (archivo) => path.relative(SRC, archivo);

describe('capas de la página', () => {
  it('core no importa nada de los subsistemas posteriores ni de app', () => {
    const malas = [];
    for (const archivo of fuentes(path.join(SRC, 'core'))) {
      for (const destino of importaciones(archivo).filter((d) => d.startsWith('.'))) {
        const carpeta = relativo(path.resolve(path.dirname(archivo), destino)).split(path.sep)[0];
        if (POSTERIORES.includes(carpeta)) malas.push(`${relativo(archivo)} → ${destino}`);
      }
    }
    expect(malas).toEqual([]);
  });

  it('solo el módulo del puente usa el objeto enlazado', () => {
    const puente = path.join(SRC, 'core', 'puente');
    const malas = fuentes(SRC)
      .filter((a) => !a.startsWith(puente + path.sep) && !/\.test\.jsx?$/.test(a))
      .filter((a) => /\.tarvo\b|\btarvo\s*\./.test(readFileSync(a, 'utf8').replace(/\/\/.*$/gm, '')))
      .map(relativo);
    expect(malas).toEqual([]);
  });
});
