// One pass that groups the count by method and keeps each untouched list.
import { describe, expect, it } from 'vitest';
import { kitArqueo } from './kitArqueo.js';
import { agruparPorMetodo, filasPorMetodo } from './porMetodo.js';

const METODOS = [{ id: 'Pago Móvil' }, { id: 'Zelle' }, { id: 'Efectivo USD' }];
const fila = (id, metodo, extra = {}) => ({ id, metodo, monto: '1', ...extra });

describe('filasPorMetodo', () => {
  it('cada fila viva en su método por el canon; las quitadas fuera', () => {
    const g = filasPorMetodo([fila('a', 'pago movil'), fila('b', 'Zelle'), fila('c', 'Pago Móvil', { _deleted: true }), fila('d', 'PAGO MÓVIL')], METODOS, kitArqueo);
    expect([...g].map(([k, v]) => [k, v.map((f) => f.id)])).toEqual([['Pago Móvil', ['a', 'd']], ['Zelle', ['b']], ['Efectivo USD', []]]);
  });

  it('una fila editada renueva solo la lista de su método', () => {
    const filas = [fila('a', 'Pago Móvil'), fila('b', 'Zelle')];
    const antes = filasPorMetodo(filas, METODOS, kitArqueo);
    const despues = filasPorMetodo([{ ...filas[0], monto: '2' }, filas[1]], METODOS, kitArqueo, antes);
    expect(despues.get('Zelle')).toBe(antes.get('Zelle'));
    expect(despues.get('Efectivo USD')).toBe(antes.get('Efectivo USD'));
    expect(despues.get('Pago Móvil')).not.toBe(antes.get('Pago Móvil'));
  });
});

// Each change of the count, grouped from the last grouping, must give what a
// grouping from nothing gives, and keep the lists none of whose rows changed.
const BASE = [fila('a', 'Pago Móvil'), fila('b', 'Zelle'), fila('c', 'pago movil'), fila('d', 'Zelle', { _deleted: true }), fila('e', 'Efectivo USD')];
const cambiar = (i, cambio) => BASE.map((f, k) => (k === i ? { ...f, ...cambio } : f));
const CAMBIOS = [
  ['un monto tecleado', cambiar(0, { monto: '12' }), METODOS, ['Zelle', 'Efectivo USD']],
  ['dos filas del mismo método', BASE.map((f, k) => (k === 0 || k === 2 ? { ...f, referencia: 'R' } : f)), METODOS, ['Zelle', 'Efectivo USD']],
  ['una fila llevada a otro método', cambiar(0, { metodo: 'Zelle' }), METODOS, ['Efectivo USD']],
  ['una fila quitada', cambiar(1, { _deleted: true }), METODOS, ['Pago Móvil', 'Efectivo USD']],
  ['una quitada que se edita', cambiar(3, { monto: '9' }), METODOS, ['Pago Móvil', 'Zelle', 'Efectivo USD']],
  ['una fila nueva', [...BASE, fila('f', 'Zelle')], METODOS, ['Pago Móvil', 'Efectivo USD']],
  ['filas de métodos distintos intercambiadas', [BASE[1], BASE[0], ...BASE.slice(2)], METODOS, ['Pago Móvil', 'Zelle', 'Efectivo USD']],
  ['la lista de métodos renovada', cambiar(0, { monto: '12' }), [...METODOS], ['Zelle', 'Efectivo USD']],
  ['un método nuevo', cambiar(0, { monto: '12' }), [...METODOS, { id: 'Zinli' }], ['Zelle', 'Efectivo USD']],
];

describe('agruparPorMetodo', () => {
  it.each(CAMBIOS)('%s: lo mismo que agrupar de cero, y las listas intactas se conservan', (_, filas, metodos, intactas) => {
    const antes = agruparPorMetodo(BASE, METODOS, kitArqueo);
    const despues = agruparPorMetodo(filas, metodos, kitArqueo, antes);
    const deCero = filasPorMetodo(filas, metodos, kitArqueo);
    expect([...despues.grupos]).toEqual([...deCero]);
    for (const id of intactas) expect(despues.grupos.get(id), id).toBe(antes.grupos.get(id));
    for (const [id, lista] of despues.grupos) {
      if (!intactas.includes(id) && antes.grupos.has(id)) expect(lista, id).not.toBe(antes.grupos.get(id));
    }
  });
});
