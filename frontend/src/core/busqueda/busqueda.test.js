import { describe, expect, it } from 'vitest';
import { coincideBusqueda, normalizarBusqueda } from './busqueda.js';

describe('búsqueda sin acentos', () => {
  it('normaliza acentos, mayúsculas, espacios y valores vacíos', () => {
    expect(normalizarBusqueda('  Café CON Leche ')).toBe('cafe con leche');
    expect(normalizarBusqueda('Piña Ñandú')).toBe('pina nandu');
    expect(normalizarBusqueda(null)).toBe('');
    expect(normalizarBusqueda(undefined)).toBe('');
    expect(normalizarBusqueda(1234)).toBe('1234');
  });

  it.each([
    ['CAFÉ ESPRESSO', 'cafe', true],
    ['Jugo de Limón', 'LIMON', true],
    ['Arepa', 'pan', false],
    ['Arepa', '', true],
    ['Arepa', '   ', true],
    ['Arepa', null, true],
    [null, 'a', false],
    [undefined, 'a', false],
    ['V-12345678', '1234', true],
  ])('%s con la consulta %s da %s', (valor, consulta, esperado) => {
    expect(coincideBusqueda(valor, consulta)).toBe(esperado);
  });
});
