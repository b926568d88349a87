import { describe, expect, it } from 'vitest';
import { aBolivares, formatoBs, textoBs } from './bolivares.js';
// The same table the tickets' rounding is tested against.
import casos from '../../../../tests_comun/datos/bolivares.json';

describe('bolívares', () => {
  it.each(casos)('%s USD a %s son %s Bs', (usd, tasa, bs) => {
    expect(aBolivares(usd, tasa)).toBe(bs);
  });

  it.each([
    [1324.46, '1.324,46'], [1000, '1.000,00'], [52.35, '52,35'], [-5.5, '-5,50'], [0, '0,00'], [Number.NaN, '0,00'],
  ])('%s se escribe %s', (n, texto) => {
    expect(formatoBs(n)).toBe(texto);
  });

  it('un monto se escribe con su única cifra; lo que no es número es 0', () => {
    expect(textoBs(7.85, 50.0125)).toBe('392,60');
    expect(textoBs('x', 40)).toBe('0,00');
  });
});
