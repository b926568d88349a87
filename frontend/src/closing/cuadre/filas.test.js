import { describe, expect, it } from 'vitest';
import {
  agregarFila, autollenarMetodo, bancosMetodo, editarFila, fisicoMetodo, idBase36, leerFila, normalizarFilas, nuevoId,
  posterioresA, quitarFila, totalDeclarado,
} from './filas.js';
import { METODOS_BASE } from './metodosArqueo.js';
import { kitArqueo as kit } from './kitArqueo.js';

const metodo = (id) => METODOS_BASE.find((m) => m.id === id);
const fila = (campos) => ({ id: 'r1', metodo: 'Pago Móvil', banco: '', referencia: '', cliente: '', monto: '', moneda: 'VES', updated_at: 1, ...campos });

// Random bytes given in turn, to make the draw repeat itself.
const azarFijo = (...tandas) => ({ getRandomValues: (a) => { a.set(tandas.shift().slice(0, a.length)); return a; } });

describe('filas del arqueo', () => {
  it('un id son 9 caracteres base 36, y se sortea otra vez si choca dentro del arqueo', () => {
    expect(idBase36()).toMatch(/^[0-9a-z]{9}$/);
    const ceros = new Array(9).fill(0);
    const unos = new Array(9).fill(1);
    expect(nuevoId([{ id: '000000000' }], azarFijo(ceros, unos))).toBe('111111111');
    // 252 and above are drawn again rather than folded onto the first letters.
    expect(idBase36(2, azarFijo([255, 3], [4, 5]))).toBe('34');
  });

  it('agregar, editar y quitar: texto tal como se tecleó, updated_at renovado, la quitada se queda oculta', () => {
    const { filas: una, editadoEn } = agregarFila([], metodo('Zelle'), 10);
    expect(una[0]).toMatchObject({ metodo: 'Zelle', moneda: 'USD', monto: '', updated_at: 10 });
    expect(editadoEn).toBe(10);
    const editada = editarFila(una, una[0].id, 'monto', '0.50', 20).filas;
    expect(editada[0]).toMatchObject({ monto: '0.50', updated_at: 20 });
    expect(editarFila(editada, una[0].id, 'metodo', 'Otro', 30).filas).toBe(editada);
    expect(editarFila(editada, una[0].id, 'moneda', 'EUR', 30).filas).toBe(editada);
    const quitada = quitarFila(editada, una[0].id, 40);
    expect(quitada.filas[0]).toMatchObject({ _deleted: true, updated_at: 40 });
    expect(quitada.editadoEn).toBe(40);
    expect(editarFila(quitada.filas, una[0].id, 'monto', '9', 50).filas).toBe(quitada.filas);
    expect(totalDeclarado(quitada.filas, 36.5)).toBe(0);
  });

  it.each([
    ['antes del guardado', '20:05:37.999Z', false],
    ['en el segundo del guardado, que la sella sin milésimas', '20:05:38.900Z', false],
    ['en el segundo siguiente', '20:05:39.000Z', true],
  ])('tras un cuadre guardado a las 20:05:38, una fila de %s %s', (_, hora, entra) => {
    const f = fila({ updated_at: Date.parse(`2026-03-07T${hora}`) });
    expect(posterioresA([f], new Date('2026-03-07T20:05:38Z'))).toEqual(entra ? [f] : []);
    expect(posterioresA([f], null)).toEqual([f]);
  });

  it('totales: bolívares entre la tasa, por método con su canon y por banco', () => {
    const filas = [
      fila({ id: 'a', monto: '73', banco: ' Banesco ' }),
      fila({ id: 'b', metodo: 'pago movil', monto: '36.5', banco: 'Banesco' }),
      fila({ id: 'c', metodo: 'Zelle', monto: '5', moneda: 'USD' }),
      fila({ id: 'd', monto: 'abc' }),
      fila({ id: 'e', monto: '1000', _deleted: true }),
    ];
    expect(totalDeclarado(filas, 36.5)).toBe(8);
    expect(fisicoMetodo(filas, 'Pago Móvil', 36.5, kit)).toBe(3);
    expect(bancosMetodo(filas, 'Pago Móvil', kit)).toEqual([{ banco: 'Banesco', filas: 2, bs: 109.5, usd: 0 }]);
  });

  it.each([
    ['un monto de cliente desde su venta', [fila({ ventaCliente: 20 })], 0, ['730.00']],
    ['lo tecleado se queda', [fila({ monto: '100' }), fila({ id: 'r2' })], 50, ['100', '0.00']],
    ['la única fila toma el esperado', [fila({})], 10, ['365.00']],
  ])('autollenar: %s', (_, filas, esperado, montos) => {
    const r = autollenarMetodo(filas, metodo('Pago Móvil'), { kit, tasa: 36.5, esperado, autovalidados: [], ahora: 5 });
    expect(r.filas.map((f) => f.monto)).toEqual(montos);
    expect(r.editadoEn).toBe(5);
  });

  it('autollenar Crédito sin filas agrega "Ventas del Turno"; con filas llena banco y referencia', () => {
    const credito = metodo('Crédito');
    const sola = autollenarMetodo([], credito, { kit, tasa: 36.5, esperado: 15, autovalidados: ['Crédito'], ahora: 5 }).filas;
    expect(sola.map((f) => [f.cliente, f.monto, f.referencia, f.banco])).toEqual([['Ventas del Turno', '15.00', 'CRÉDITO', 'Cuenta por Cobrar']]);
    const llena = autollenarMetodo([fila({ metodo: 'Crédito', moneda: 'USD', monto: '4', banco: 'N/A' })], credito, { kit, tasa: 36.5, esperado: 15, autovalidados: [], ahora: 5 }).filas;
    expect(llena.map((f) => [f.monto, f.referencia, f.banco])).toEqual([['4', 'CRÉDITO', 'Cuenta por Cobrar']]);
  });

  it('normalizar un borrador: por método en orden, los no listados, las quitadas; un lote vacío repetido queda en una fila', () => {
    const filas = [
      fila({ id: 'x', metodo: 'Viejo', monto: '1' }),
      fila({ id: 'q', metodo: 'Zelle', _deleted: true }),
      fila({ id: 'p1', metodo: 'Punto de Venta', cliente: 'Cierre de Lote' }),
      fila({ id: 'p2', metodo: 'Punto de Venta', monto: '0' }),
      fila({ id: 'z', metodo: 'Zelle', monto: '3', moneda: 'USD' }),
      fila({ id: 'b1', metodo: 'Biopago', monto: '10' }),
      fila({ id: 'b2', metodo: 'Biopago' }),
    ];
    const r = normalizarFilas(filas, METODOS_BASE, kit, 7);
    const vivas = r.filter((f) => !f._deleted);
    expect(vivas.map((f) => f.id).filter((id) => id !== vivas[3].id)).toEqual(['z', 'b1', 'b2', 'x']);
    expect(vivas[3]).toMatchObject({ metodo: 'Punto de Venta', banco: 'Terminal POS', cliente: '', monto: '' });
    // The replaced batch rows travel as removed ones.
    expect(r.filter((f) => f._deleted).map((f) => [f.id, f.updated_at])).toEqual([['p1', 7], ['p2', 7], ['q', 1]]);
  });

  it.each([
    ['sin id', { id: undefined }],
    ['id vacío', { id: '' }],
    ['monto numérico', { monto: 20 }],
    ['moneda desconocida', { moneda: 'EUR' }],
    ['updated_at en texto', { updated_at: '5' }],
    ['ventaCliente en texto', { ventaCliente: '20' }],
    ['banco numérico', { banco: 7 }],
    ['_deleted en texto', { _deleted: 'sí' }],
  ])('una fila de fuera se descarta: %s', (_, cambio) => {
    expect(leerFila(fila(cambio))).toBeNull();
  });

  it('una fila de fuera conserva solo los campos conocidos; null cuenta como ausente', () => {
    expect(leerFila({ ...fila({ pagoId: null, ventaCliente: 2, verificado: false }), extra: '<b>', _deleted: false }))
      .toEqual({ ...fila({ ventaCliente: 2, verificado: false }) });
    for (const raro of [null, 'fila', 7, [fila({})]]) expect(leerFila(raro)).toBeNull();
  });
});
