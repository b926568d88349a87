import { describe, expect, it } from 'vitest';
import { documentoDe } from './calculos.js';

describe('el documento de una deuda', () => {
  it.each([
    ['una venta de la caja, por su número de recibo', { numero_documento: 'c75f16cc', pedido_id: 'c75f16cc-bd8e-4f1a' }, 'C75F16CC'],
    ['un documento de la nube, tal cual', { numero_documento: 'F-000204', pedido_id: 'c75f16cc-bd8e' }, 'F-000204'],
    ['sin documento, el de su orden', { numero_documento: '', pedido_id: 'c75f16cc-bd8e' }, 'C75F16CC'],
    ['sin nada', {}, 'S/N'],
  ])('%s', (_, deuda, esperado) => {
    expect(documentoDe(deuda)).toBe(esperado);
  });
});
