// The program's version, read at build time from the project line of the
// top-level CMakeLists.txt: the one place it is written.
import { readFileSync } from 'node:fs';
import path from 'node:path';

const CMAKE = path.resolve(import.meta.dirname, '..', 'CMakeLists.txt');

export function leerVersionPrograma(archivo = CMAKE) {
  const texto = readFileSync(archivo, 'utf8');
  const m = /^\s*project\(\s*tarvo_pos\s+VERSION\s+(\d+(?:\.\d+)*)\b/m.exec(texto);
  if (!m) throw new Error(`${archivo}: sin versión en la línea project(tarvo_pos VERSION ...)`);
  return m[1];
}

// What the page's build defines: the version as a string constant.
export const definicionesVersion = () => ({ __VERSION_PROGRAMA__: JSON.stringify(leerVersionPrograma()) });
