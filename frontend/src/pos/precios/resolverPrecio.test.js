import { describe, expect, it } from 'vitest';
import { resolverPrecio } from './resolverPrecio.js';

const L = (id, extra = {}) => ({ id, nombre: `Lista ${id}`, tipo_calculo: 'MANUAL', estado_activo: true, ...extra });

// Prices come from the product's own price per list, so each list's price
// is read off the case.
function resolver(caso) {
  return resolverPrecio({ precioBase: 10, cantidad: 1, ...caso });
}

const origen = (r) => [r.origen, r.listaId, r.precio];

describe('resolución del precio de una línea', () => {
  it.each([
    ['promoción: el precio dado, sin lista',
      { esPromo: true, precioBase: 12.344, precioCustom: 3, listas: [L('A')], listaGlobalId: 'A' }, ['promo', null, 12.34]],
    ['precio escrito', { precioCustom: 7.456, listas: [L('A')], listaGlobalId: 'A' }, ['custom', null, 7.46]],
    ['un precio escrito negativo da 0', { precioCustom: -3 }, ['custom', null, 0]],
    ['sin listas activas', { listas: [L('A', { estado_activo: false })], listaGlobalId: 'A' }, ['base', null, 10]],
    ['el producto no toma listas', { aplicaListas: false, listas: [L('A')], preciosListas: { A: 5 }, listaGlobalId: 'A', eleccionManual: 'A' },
      ['base', null, 10]],
    ['base elegida a mano', { listas: [L('A')], preciosListas: { A: 5 }, listaGlobalId: 'A', eleccionManual: '' },
      ['manual_base', '', 10]],
    ['lista elegida a mano', { listas: [L('A'), L('B')], preciosListas: { A: 5, B: 6 }, listaGlobalId: 'A', eleccionManual: 'B' },
      ['manual', 'B', 6]],
    ['lista a mano que no está activa', { listas: [L('A'), L('B', { estado_activo: false })], listaGlobalId: 'A', eleccionManual: 'B' },
      ['base', null, 10]],
    ['lista del carrito', { listas: [L('A'), L('C')], preciosListas: { A: 7, C: 8 }, listaGlobalId: 'A', listaClienteId: 'C' },
      ['global', 'A', 7]],
    ['lista del cliente', { listas: [L('A'), L('C')], preciosListas: { A: 7, C: 8 }, listaClienteId: 'C' }, ['cliente', 'C', 8]],
    ['lista del carrito inactiva: no cae en la del cliente',
      { listas: [L('A', { estado_activo: false }), L('C')], preciosListas: { C: 8 }, listaGlobalId: 'A', listaClienteId: 'C' },
      ['base', null, 10]],
    ['lista del cliente que no está cargada', { listas: [L('A')], listaClienteId: 'X' }, ['base', null, 10]],
    ['volumen sin lista elegida', { cantidad: 6, listas: [L('V', { cantidad_minima: 6 })], preciosListas: { V: 8 } },
      ['volumen', 'V', 8]],
    ['volumen más barato que la del cliente', { cantidad: 6, listas: [L('C'), L('V', { cantidad_minima: 6 })], preciosListas: { C: 9, V: 8 }, listaClienteId: 'C' },
      ['volumen', 'V', 8]],
    ['volumen más caro: se queda la del cliente', { cantidad: 6, listas: [L('C'), L('V', { cantidad_minima: 6 })], preciosListas: { C: 9, V: 9.5 }, listaClienteId: 'C' },
      ['cliente', 'C', 9]],
    ['volumen al mismo precio: se queda la del carrito', { cantidad: 6, listas: [L('A'), L('V', { cantidad_minima: 6 })], preciosListas: { A: 8, V: 8 }, listaGlobalId: 'A' },
      ['global', 'A', 8]],
    ['la lista elegida es la de volumen', { cantidad: 6, listas: [L('V', { cantidad_minima: 6 })], preciosListas: { V: 8 }, listaClienteId: 'V' },
      ['cliente', 'V', 8]],
    ['lista del carrito inactiva con volumen', { cantidad: 6, listas: [L('A', { estado_activo: false }), L('C'), L('V', { cantidad_minima: 6 })], preciosListas: { C: 5, V: 8 }, listaGlobalId: 'A', listaClienteId: 'C' },
      ['volumen', 'V', 8]],
    ['estado_activo ausente cuenta como activa', { listas: [{ id: 'A', nombre: 'A' }], preciosListas: { A: 4 }, listaGlobalId: 'A' },
      ['global', 'A', 4]],
  ])('%s', (_, caso, esperado) => {
    expect(origen(resolver(caso))).toEqual(esperado);
  });

  it('devuelve el nombre de la lista aplicada', () => {
    expect(resolver({ listas: [L('A')], listaGlobalId: 'A' })).toEqual({ precio: 10, listaId: 'A', listaNombre: 'Lista A', origen: 'global' });
    expect(resolver({ listas: [L('A')], eleccionManual: null })).toEqual({ precio: 10, listaId: '', listaNombre: 'Precio Base', origen: 'manual_base' });
    expect(resolver({})).toEqual({ precio: 10, listaId: null, listaNombre: null, origen: 'base' });
  });
});

describe('lista de volumen', () => {
  const AB = [L('A', { cantidad_minima: 6 }), L('B', { cantidad_minima: 12 })];
  it.each([
    ['12 unidades: gana el mínimo más alto aunque sea más caro', { cantidad: 12, listas: AB, preciosListas: { A: 8, B: 9 } }, ['volumen', 'B', 9]],
    ['11 unidades', { cantidad: 11, listas: AB, preciosListas: { A: 8, B: 9 } }, ['volumen', 'A', 8]],
    ['5 unidades: ninguna', { cantidad: 5, listas: AB, preciosListas: { A: 8, B: 9 } }, ['base', null, 10]],
    ['mismo mínimo: gana el precio más bajo',
      { cantidad: 6, listas: [L('A', { cantidad_minima: 6 }), L('B', { cantidad_minima: 6 })], preciosListas: { A: 8, B: 7.5 } }, ['volumen', 'B', 7.5]],
    ['mismo mínimo y precio: gana la primera',
      { cantidad: 6, listas: [L('A', { cantidad_minima: 6 }), L('B', { cantidad_minima: 6 })], preciosListas: { A: 8, B: 8 } }, ['volumen', 'A', 8]],
    ['un mínimo de 1,5 nunca cuenta', { cantidad: 50, listas: [L('A', { cantidad_minima: 1.5 })], preciosListas: { A: 1 } }, ['base', null, 10]],
    ['un mínimo de 2 cuenta', { cantidad: 2, listas: [L('A', { cantidad_minima: 2 })], preciosListas: { A: 1 } }, ['volumen', 'A', 1]],
    ['un mínimo que no es número no cuenta', { cantidad: 50, listas: [L('A', { cantidad_minima: 'x' })], preciosListas: { A: 1 } }, ['base', null, 10]],
    ['el mínimo del producto manda sobre el de la lista (más bajo)',
      { cantidad: 3, listas: [L('A', { cantidad_minima: 10 })], preciosMinimos: { A: 3 }, preciosListas: { A: 1 } }, ['volumen', 'A', 1]],
    ['el mínimo del producto manda sobre el de la lista (más alto)',
      { cantidad: 3, listas: [L('A', { cantidad_minima: 2 })], preciosMinimos: { A: 5 }, preciosListas: { A: 1 } }, ['base', null, 10]],
    ['una lista inactiva no es de volumen',
      { cantidad: 6, listas: [L('A'), L('V', { cantidad_minima: 6, estado_activo: false })], preciosListas: { V: 1 } }, ['base', null, 10]],
    ['cantidad negativa cuenta como 0', { cantidad: -8, listas: AB, preciosListas: { A: 8, B: 9 } }, ['base', null, 10]],
  ])('%s', (_, caso, esperado) => {
    expect(origen(resolver(caso))).toEqual(esperado);
  });
});
