import { describe, expect, it } from 'vitest';
import {
  METODOS_BASE, canonMetodo, construirMetodosArqueo, esMetodoEfectivo, esMetodoLote, esReferenciaReal, metodosDeSede,
  mismoMetodo, monedaMetodo,
} from './metodosArqueo.js';

describe('canonMetodo', () => {
  it.each([
    ['', ''], [null, ''],
    ['Pago Móvil', 'pagomovil'], ['pago movil', 'pagomovil'], ['PAGO MÓVIL (Bs)', 'pagomovil'], ['Pagomovil', 'pagomovil'],
    ['Efectivo', 'efectivousd'], ['USD', 'efectivousd'], ['cash', 'efectivousd'], ['Efectivo Dólares', 'efectivousd'],
    ['Bs', 'efectivobs'], ['Efectivo Bs', 'efectivobs'], ['Efectivo Bolívares', 'efectivobs'],
    ['Efectivo Cashea', 'cashea'],
    ['Transferencia (Bs)', 'transferencia'], ['Zelle USD', 'zelle'],
    ['Depósito', 'punto'], ['Punto de Venta (POS)', 'punto'], ['Tarjeta Débito', 'punto'],
    ['Cortesía', 'cortesia'], ['Regalo', 'cortesia'],
    ['Crédito', 'credito'], ['Cuenta por Cobrar', 'credito'], ['CPC', 'credito'], ['Fiado', 'credito'],
    ['Biopago', 'biopago'], ['Bioppago BDV', 'biopago'],
    ['Binance Pay (USDT)', 'binance'], ['Crypto', 'binance'], ['PayPal', 'paypal'],
    ['Otro Banco ($)', 'otrobanco'], ['(Bs)', 'efectivobs'],
  ])('%j → %j', (nombre, canon) => {
    expect(canonMetodo(nombre)).toBe(canon);
  });
});

describe('mismoMetodo, lote y efectivo', () => {
  it.each([
    ['Pago Móvil', 'pago movil', true], ['Pago Móvil', 'PAGO MÓVIL (Bs)', true], ['Zelle', ' zelle ', true],
    ['Efectivo', 'USD', true], ['Efectivo Bs', 'Efectivo USD', false], ['Cashea', 'Efectivo Cashea', true],
    ['', '', false], ['Zelle', '', false], [null, 'Zelle', false],
  ])('%j y %j: %j', (a, b, igual) => {
    expect(mismoMetodo(a, b)).toBe(igual);
  });

  it.each([
    ['Punto de Venta', true, false], ['Biopago', true, false], ['Efectivo Bs', false, true], ['Efectivo', false, true],
    ['Zelle', false, false], ['Efectivo Cashea', false, false],
  ])('%j: lote %j, efectivo %j', (nombre, lote, efectivo) => {
    expect(esMetodoLote(nombre)).toBe(lote);
    expect(esMetodoEfectivo(nombre)).toBe(efectivo);
  });
});

describe('monedaMetodo', () => {
  it.each([
    ['Pago Móvil', undefined, 'VES'], ['Zelle', undefined, 'USD'], ['Metodo Raro', 'BS', 'VES'], ['Metodo Raro', 'divisa', 'USD'],
    ['Transferencia (Bs)', undefined, 'VES'], ['Zelle USD', undefined, 'USD'], ['Pago Móvil ($)', undefined, 'USD'],
    ['Transferencia Banesco bs', 'USD', 'VES'], ['Banco Vzla', undefined, 'VES'], ['Metodo Raro', undefined, 'USD'],
  ])('%j por el canal %j: %j', (nombre, canal, moneda) => {
    expect(monedaMetodo(nombre, canal)).toBe(moneda);
  });
});

describe('esReferenciaReal', () => {
  it.each([
    ['N/A', false], ['s/r', false], ['0000', false], ['POS', false], ['Cashea', false], [' crédito ', false],
    ['', false], [null, false], ['123456', true], ['REF-88', true],
  ])('%j: %j', (ref, real) => {
    expect(esReferenciaReal(ref)).toBe(real);
  });
});

describe('metodosDeSede', () => {
  const catalogo = {
    metodos_sedes: { Zelle: 'sede-b', 'Pago Móvil': '' },
    metodos_canales: { 'Pago Móvil': 'PAGO_MOVIL', Zelle: 7 },
  };
  it.each([
    ['sede-a', ['Pago Móvil', 'Efectivo']],
    ['sede-b', ['Pago Móvil', 'Zelle', 'Efectivo']],
    ['local', ['Pago Móvil', 'Zelle', 'Efectivo']],
  ])('la sede %j cuenta %j', (sede, nombres) => {
    expect(metodosDeSede(['Pago Móvil', 'Zelle', ' Efectivo ', '', 3], catalogo, sede).map((m) => m.nombre)).toEqual(nombres);
  });

  it('toma el canal solo cuando es texto, y nada sin lista', () => {
    expect(metodosDeSede(['Pago Móvil', 'Zelle'], catalogo, 'local')).toEqual([
      { nombre: 'Pago Móvil', canal: 'PAGO_MOVIL' }, { nombre: 'Zelle', canal: '' },
    ]);
    expect(metodosDeSede(null, catalogo, 'sede-a')).toEqual([]);
  });
});

describe('construirMetodosArqueo', () => {
  const ids = (l) => l.map((m) => m.id);

  it('lista los diez de base en su orden, con modo por defecto', () => {
    const l = construirMetodosArqueo();
    expect(ids(l)).toEqual(METODOS_BASE.map((m) => m.id));
    expect(l.find((m) => m.id === 'Biopago').modoArqueo).toBe('lote');
  });

  it.each([
    ['un Pago Movil configurado no se lista dos veces', { configurados: [{ nombre: 'Pago Movil', canal: '' }] }, [], {}],
    ['la cortesía nunca se lista', { esperados: { Cortesía: 12 }, clientes: { Regalo: [{ pagoId: 'x' }] } }, [], {}],
    ['un monto de 0.0005 no se lista', { esperados: { 'Transferencia X': 0.0005 } }, [], {}],
    ['un id en blanco no se lista', { extras: [{ id: '   ' }] }, [], {}],
    ['una transferencia configurada se lista detectada, en VES y bloqueada si ya se contó así',
      { configurados: [{ nombre: 'Transferencia Banesco', canal: '' }], historicas: { 'transferencia banesco': 'VES' } },
      ['Transferencia Banesco'],
      { iconKey: 'Smartphone', color: 'text-sky-400', isCustom: true, isAutoDetected: true, defaultMoneda: 'VES', monedaBloqueada: true }],
    ['sin historia, la moneda por nombre y canal, sin bloqueo',
      { configurados: [{ nombre: 'Transferencia Banesco', canal: 'USD' }] },
      ['Transferencia Banesco'], { defaultMoneda: 'USD', monedaBloqueada: false }],
    ['la historia por canon también vale',
      { configurados: [{ nombre: 'Transferencia (Mercantil)', canal: 'USD' }], historicas: { transferencia: 'VES' } },
      ['Transferencia (Mercantil)'], { defaultMoneda: 'VES', monedaBloqueada: true }],
    ['un método de las ventas del día se lista detectado',
      { esperados: { 'Transferencia Banesco': 20 } }, ['Transferencia Banesco'],
      { iconKey: 'GripHorizontal', color: 'text-cyan-400', isAutoDetected: true, modoArqueo: 'individual' }],
    ['un crédito con otro nombre es ámbar y no se duplica',
      { clientes: { Fiado: [{ pagoId: 'a' }], 'Vale Interno': [{ pagoId: 'b' }] } }, ['Vale Interno'],
      { iconKey: 'GripHorizontal' }],
  ])('%s', (_, { configurados, esperados, clientes, extras, historicas }, nuevos, forma) => {
    const l = construirMetodosArqueo(undefined, configurados, esperados, clientes, extras, historicas);
    expect(ids(l)).toEqual([...METODOS_BASE.map((m) => m.id), ...nuevos]);
    if (nuevos.length) expect(l.at(-1)).toMatchObject(forma);
  });

  it('un método de crédito fuera de la base toma el icono de dólar ámbar', () => {
    const l = construirMetodosArqueo([], [], { Fiado: 5 });
    expect(l).toEqual([expect.objectContaining({ id: 'Fiado', iconKey: 'DollarSign', color: 'text-amber-400' })]);
  });
});
