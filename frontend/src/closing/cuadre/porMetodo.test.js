// One pass that groups the count by method and keeps each untouched list.
import { describe, expect, it } from 'vitest';
import { kitArqueo } from './kitArqueo.js';
import { filasPorMetodo } from './porMetodo.js';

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
