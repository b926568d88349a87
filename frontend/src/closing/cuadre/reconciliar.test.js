import { describe, expect, it } from 'vitest';
import { reconciliarClientes } from './reconciliar.js';
import { cambiarModo, entradasDeMetodo } from './filas.js';
import { METODOS_BASE } from './metodosArqueo.js';
import { kitArqueo as kit } from './kitArqueo.js';

const TASA = 36.5;
const AUTO = ['Cashea', 'Crédito'];

const reconciliar = (filas, clientes = {}, { metodos = METODOS_BASE, autovalidados = AUTO, esperados = {}, tasa = TASA } = {}) =>
  reconciliarClientes(filas, clientes, metodos, autovalidados, esperados, tasa, kit, 1000);

const fila = (campos) => ({ id: campos.id ?? 'r1', banco: '', referencia: '', cliente: '', monto: '', moneda: 'VES', updated_at: 1, ...campos });
const pago = (campos) => ({ cliente: 'Ana', ventaMonto: 20, referencia: '', ...campos });

// The live rows of the methods a case is about, as [method, customer, amount,
// reference, bank, payment].
const vista = (filas, metodos) => filas
  .filter((f) => !f._deleted && metodos.includes(f.metodo))
  .map((f) => [f.metodo, f.cliente, f.monto, f.referencia, f.banco, f.pagoId ?? '']);

const ANA_ZELLE = pago({ pagoId: 'p1', facturaId: 'f1', numeroDocumento: 'F1' });
const MOVIDA = fila({ metodo: 'Pago Móvil', cliente: 'Ana', pagoId: 'p1', facturaId: 'f1', numeroDocumento: 'F1', ventaCliente: 20 });
const CREDITO_15 = { esperados: { Crédito: 15 } };

const CASOS = [
  ['dos pagos de un cliente en dos facturas: dos filas', [], {
    'Pago Móvil': [
      pago({ pagoId: 'p1', facturaId: 'f1', numeroDocumento: 'F1', referencia: '111111' }),
      pago({ pagoId: 'p2', facturaId: 'f2', numeroDocumento: 'F2', referencia: '222222' }),
    ],
  }, {}, ['Pago Móvil'], [
    ['Pago Móvil', 'Ana', '', '111111', '', 'p1'],
    ['Pago Móvil', 'Ana', '', '222222', '', 'p2'],
  ]],
  ['una fila tecleada se enlaza al pago que aparece, sin duplicarse',
    [fila({ metodo: 'Pago Móvil', cliente: 'ana ', monto: '365' })],
    { 'Pago Móvil': [pago({ pagoId: 'p1', facturaId: 'f1', referencia: '111111', ventaMonto: 10 })] }, {}, ['Pago Móvil'],
    [['Pago Móvil', 'ana ', '365', '111111', '', 'p1']]],
  ['una fila quitada por el cajero no vuelve',
    [fila({ metodo: 'Pago Móvil', cliente: 'Ana', pagoId: 'p1', facturaId: 'f1', _deleted: true })],
    { 'Pago Móvil': [pago({ pagoId: 'p1', facturaId: 'f1' })] }, {}, ['Pago Móvil'], []],
  ['una venta pasada a Zelle mueve su fila, sin monto', [MOVIDA], { Zelle: [ANA_ZELLE] }, {}, ['Pago Móvil', 'Zelle'],
    [['Zelle', 'Ana', '', '', '', 'p1']]],
  ['una venta pasada a Zelle autovalidado lleva su monto', [MOVIDA], { Zelle: [ANA_ZELLE] }, { autovalidados: [...AUTO, 'Zelle'] },
    ['Pago Móvil', 'Zelle'], [['Zelle', 'Ana', '20.00', 'AUTO-VALIDADO', 'Zelle', 'p1']]],
  ['una venta pasada a Punto de Venta quita su fila', [MOVIDA], { 'Punto de Venta': [ANA_ZELLE] }, {}, ['Pago Móvil', 'Punto de Venta'],
    [['Punto de Venta', 'Cierre de Lote', '', '', 'Terminal POS', '']]],
  ['la fila de una venta desaparecida con 730 Bs por 20 $ se quita',
    [fila({ metodo: 'Pago Móvil', cliente: 'Ana', facturaId: 'f1', ventaCliente: 20, monto: '730' })], {}, {}, ['Pago Móvil'], []],
  ['con una referencia real y 800 Bs se queda',
    [fila({ metodo: 'Pago Móvil', cliente: 'Ana', facturaId: 'f1', ventaCliente: 20, monto: '800', referencia: '123456' })], {}, {},
    ['Pago Móvil'], [['Pago Móvil', 'Ana', '800', '123456', '', '']]],
  ['Crédito con 15 adeudados y sin clientes: "Ventas del Turno"', [], {}, CREDITO_15, ['Crédito'],
    [['Crédito', 'Ventas del Turno', '15.00', 'CRÉDITO', 'Cuenta por Cobrar', '']]],
  ['Crédito con un cliente: la fila del turno cede a la del cliente',
    reconciliar([], {}, CREDITO_15).filas,
    { Crédito: [pago({ pagoId: 'f9_credito_saldo', cliente: 'Luis', ventaMonto: 15 })] }, CREDITO_15, ['Crédito'],
    [['Crédito', 'Luis', '15.00', 'CRÉDITO', 'Cuenta por Cobrar', 'f9_credito_saldo']]],
  ['Efectivo Bs siempre tiene su fila de gaveta', [], {}, {}, ['Efectivo Bs'],
    [['Efectivo Bs', 'Arqueo de Efectivo', '', '', 'Caja Principal', '']]],
  ['20 tecleado en una fila VES por una venta de 20 $ se vacía',
    [fila({ metodo: 'Pago Móvil', cliente: 'Ana', pagoId: 'p1', facturaId: 'f1', ventaCliente: 20, monto: '20' })],
    { 'Pago Móvil': [pago({ pagoId: 'p1', facturaId: 'f1' })] }, {}, ['Pago Móvil'], [['Pago Móvil', 'Ana', '', '', '', 'p1']]],
  ['en un método autovalidado pasa a su valor en bolívares',
    [fila({ metodo: 'Pago Móvil', cliente: 'Ana', pagoId: 'p1', facturaId: 'f1', ventaCliente: 20, monto: '20' })],
    { 'Pago Móvil': [pago({ pagoId: 'p1', facturaId: 'f1' })] }, { autovalidados: ['Pago Móvil'] }, ['Pago Móvil'],
    [['Pago Móvil', 'Ana', '730.00', 'AUTO-VALIDADO', 'Pago Móvil', 'p1']]],
];

describe('reconciliación de las filas con los clientes del día', () => {
  it.each(CASOS)('%s', (_, filas, clientes, opciones, metodos, esperado) => {
    const primera = reconciliar(filas, clientes, opciones);
    expect(vista(primera.filas, metodos)).toEqual(esperado);
    // Reconciling again changes nothing and gives back the very same array.
    const segunda = reconciliar(primera.filas, clientes, opciones);
    expect(segunda.cambio).toBe(false);
    expect(segunda.filas).toBe(primera.filas);
  });

  it('Punto de Venta en detalle con tres clientes y de vuelta a lote', () => {
    const clientes = { 'Punto de Venta': ['Ana', 'Luis', 'Eva'].map((cliente, i) => pago({ pagoId: `p${i}`, facturaId: `f${i}`, cliente })) };
    const punto = METODOS_BASE.find((m) => m.id === 'Punto de Venta');
    const inicio = reconciliar([], clientes).filas;
    const opciones = { kit, tasa: TASA, autovalidados: AUTO, ahora: 2000 };

    const detalle = cambiarModo(inicio, punto, entradasDeMetodo(clientes, punto.id, kit), opciones);
    expect(detalle.metodo.modoArqueo).toBe('individual');
    expect(vista(detalle.filas, [punto.id]).map((f) => f[1])).toEqual(['Ana', 'Luis', 'Eva']);
    const conDetalle = METODOS_BASE.map((m) => (m.id === punto.id ? detalle.metodo : m));
    expect(reconciliar(detalle.filas, clientes, { metodos: conDetalle }).filas).toBe(detalle.filas);

    const lote = cambiarModo(detalle.filas, detalle.metodo, entradasDeMetodo(clientes, punto.id, kit), opciones);
    expect(vista(lote.filas, [punto.id])).toEqual([['Punto de Venta', '', '', '', 'Terminal POS', '']]);
    const conLote = METODOS_BASE.map((m) => (m.id === punto.id ? lote.metodo : m));
    expect(reconciliar(lote.filas, clientes, { metodos: conLote }).filas).toBe(lote.filas);
  });

  it('cada cambio renueva updated_at y lo no tocado conserva el suyo', () => {
    const r = reconciliar([MOVIDA, fila({ id: 'r2', metodo: 'Zelle', cliente: 'Eva', monto: '5', moneda: 'USD' })], { Zelle: [ANA_ZELLE] });
    expect(r.filas.filter((f) => ['r1', 'r2'].includes(f.id)).map((f) => [f.id, f.updated_at])).toEqual([['r1', 1000], ['r2', 1]]);
  });

  it('mientras faltan las ventas de la nube, la fila de una venta que no está se queda en su sitio', () => {
    const deNube = fila({ id: 'n1', metodo: 'Zelle', cliente: 'Eva', pagoId: 'pn', facturaId: 'fn', ventaCliente: 20, moneda: 'USD' });
    const tecleada = fila({ id: 't1', metodo: 'Zelle', monto: '4', referencia: 'A-2', moneda: 'USD' });
    const conservada = reconciliarClientes([deNube, tecleada], {}, METODOS_BASE, AUTO, {}, TASA, kit, 1000, { conservarSinVenta: true });
    expect(vista(conservada.filas, ['Zelle'])).toEqual([['Zelle', 'Eva', '', '', '', 'pn'], ['Zelle', '', '4', 'A-2', '', '']]);
    expect(vista(reconciliar([deNube, tecleada]).filas, ['Zelle'])).toEqual([['Zelle', '', '4', 'A-2', '', '']]);
  });
});
