import { describe, expect, it } from 'vitest';
import { numeroVenta } from './texto.js';

describe('el número de una venta', () => {
  it('es el que imprime su recibo: el comienzo de su id en mayúsculas', () => {
    expect(numeroVenta('c75f16cc-bd8e-4f1a-9d2c-5e6f7a8b9c0d')).toBe('C75F16CC');
    expect(numeroVenta(' 430de216-cd1 ')).toBe('430DE216');
    expect(numeroVenta(null)).toBe('');
  });
});
