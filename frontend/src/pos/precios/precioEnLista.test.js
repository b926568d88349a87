import { describe, expect, it } from 'vitest';
import { precioEnLista } from './precioEnLista.js';
import { pround } from './redondeo.js';

const lista = (tipo_calculo, porcentaje_modificador) => ({ id: 'L', nombre: 'L', tipo_calculo, porcentaje_modificador });
const DESC10 = lista('PORCENTAJE_DESCUENTO', 10);
const DESC15 = lista('PORCENTAJE_DESCUENTO', 15);
const AUM75 = lista('PORCENTAJE_AUMENTO', 7.5);
const AUM125 = lista('PORCENTAJE_AUMENTO', 12.5);

describe('redondeo de la página', () => {
  it.each([
    [0.125, 0.13],
    [-0.125, -0.12], // halves go up, not away from zero
    [1.005, 1], // binary representation shows through
    [-0.005, -0],
    [19.999, 20],
    [undefined, 0],
    ['abc', 0],
    [Infinity, 0],
  ])('%s da %s', (x, esperado) => {
    expect(pround(x)).toBe(esperado);
  });
});

describe('precio de un producto en una lista', () => {
  it.each([
    ['descuento 10 %', 20, DESC10, undefined, 18],
    ['aumento 7,5 %', 20, AUM75, undefined, 21.5],
    ['el precio propio gana', 20, DESC10, 19.99, 19.99],
    ['un precio propio de 0 se ignora', 20, DESC10, 0, 18],
    ['un precio propio negativo se ignora', 20, DESC10, -4, 18],
    ['un precio propio que no es número se ignora', 20, DESC10, 'x', 18],
    ['el precio propio se redondea', 20, DESC10, 9.999, 10],
    ['una base negativa cuenta como 0', -5, AUM75, undefined, 0],
    ['descuento 15 %', 10, DESC15, undefined, 8.5],
    ['descuento 15 % con precio propio', 10, DESC15, 9.99, 9.99],
    ['aumento 12,5 %', 10, AUM125, undefined, 11.25],
    ['lista MANUAL', 10, lista('MANUAL', 30), undefined, 10],
    ['tipo desconocido', 10, lista('OTRO', 30), undefined, 10],
    ['sin porcentaje', 10, lista('PORCENTAJE_DESCUENTO', undefined), undefined, 10],
    ['un descuento de más del 100 % queda en 0', 10, lista('PORCENTAJE_DESCUENTO', 150), undefined, 0],
    ['el resultado se redondea', 9.99, DESC15, undefined, 8.49],
  ])('%s', (_, base, l, propio, esperado) => {
    expect(precioEnLista(base, l, propio)).toBe(esperado);
  });
});
