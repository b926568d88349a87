import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { leerVersionPrograma } from '../../versionPrograma.js';
import { VERSION_PROGRAMA } from './version.js';

const carpeta = mkdtempSync(path.join(tmpdir(), 'tarvo-version-'));
afterAll(() => rmSync(carpeta, { recursive: true, force: true }));

function cmake(texto) {
  const archivo = path.join(carpeta, `CMakeLists-${Math.random().toString(36).slice(2)}.txt`);
  writeFileSync(archivo, texto);
  return archivo;
}

describe('versión del programa', () => {
  it('la página lleva la versión del proyecto CMake', () => {
    expect(VERSION_PROGRAMA).toBe(leerVersionPrograma());
    expect(VERSION_PROGRAMA).toMatch(/^\d+\.\d+\.\d+$/);
  });

  it.each([
    ['la línea de siempre', 'cmake_minimum_required(VERSION 3.25)\nproject(tarvo_pos VERSION 1.0.99 LANGUAGES C CXX ASM)\n', '1.0.99'],
    ['partida en varias líneas', 'project(\n  tarvo_pos\n  VERSION 2.3.4\n  LANGUAGES CXX)\n', '2.3.4'],
  ])('lee %s', (_, texto, version) => {
    expect(leerVersionPrograma(cmake(texto))).toBe(version);
  });

  it.each([
    ['sin versión', 'project(tarvo_pos LANGUAGES CXX)\n'],
    ['de otro proyecto', 'project(otro VERSION 9.9.9)\n'],
    ['solo en un comentario', '# project(tarvo_pos VERSION 1.0.0)\nproject(tarvo_pos)\n'],
  ])('%s la construcción falla', (_, texto) => {
    expect(() => leerVersionPrograma(cmake(texto))).toThrow('sin versión');
  });
});
