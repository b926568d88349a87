import { describe, expect, it } from 'vitest';
import {
  combinarClientes, combinarEsperados, esperadoDe, figurasTarjeta, montoEnMoneda, resumenPorBanco, textoEstado,
  textoInsignia, totales,
} from './figuras.js';

describe('montoEnMoneda', () => {
  it.each([
    [null, 'USD', undefined, 36.5, ''], ['', 'VES', 40, 36.5, ''], [0.0009, 'USD', 1, 1, ''], ['x', 'USD', 1, 1, ''],
    [10, 'USD', 40, 36.5, '10.00'], [10, 'VES', 40, 36.5, '400.00'], [10, 'VES', 0, 36.5, '365.00'],
    [10, 'VES', 0, 0, '10.00'], [-2.5, 'VES', 2, 1, '-5.00'],
  ])('%j en %s (tasa %j, pantalla %j) → %j', (d, moneda, tasa, pantalla, r) => {
    expect(montoEnMoneda(d, moneda, tasa, pantalla)).toBe(r);
  });
});

describe('combinarEsperados y totales', () => {
  it.each([
    ['el mayor de los dos, bajo el nombre local', { 'Pago Movil': 50 }, { 'Pago Móvil': 65 }, 0, { 'Pago Movil': 65 }],
    ['la nube menor no resta', { 'Pago Movil': 50, Zelle: 10 }, { 'Pago Móvil': 30 }, 0, { 'Pago Movil': 50, Zelle: 10 }],
    ['un reembolso de la nube mayor en valor absoluto gana', { Zelle: 5 }, { Zelle: -20 }, 0, { Zelle: -20 }],
    ['lo que solo está en la nube se agrega', { Zelle: 5 }, { 'Transferencia X': 12 }, 0, { Zelle: 5, 'Transferencia X': 12 }],
    ['la cortesía no cuenta en ningún lado', { Cortesía: 9, Zelle: 1 }, { Regalo: 4 }, 0, { Zelle: 1 }],
    ['un monto en texto se lee como número', { Zelle: '7.5' }, { Zelle: 'nada' }, 2, { Zelle: 7.5 }],
  ])('%s', (_, locales, nube, gastos, esperado) => {
    const e = combinarEsperados(locales, nube);
    expect(e).toEqual(esperado);
    const suma = Object.values(esperado).reduce((a, b) => a + b, 0);
    expect(totales(e, gastos)).toEqual({ ventasBrutas: suma, gastos, netoEsperado: suma - gastos });
  });

  it('lo esperado de un método suma sus claves del mismo canon', () => {
    const e = { 'Pago Móvil': 10, 'pago movil (bs)': 5, Zelle: 3 };
    expect(esperadoDe(e, 'Pago Móvil')).toBe(15);
    expect(esperadoDe(e, 'Biopago')).toBe(0);
  });
});

describe('combinarClientes', () => {
  const c = (pagoId, extra = {}) => ({ pagoId, cliente: 'Ana', ventaMonto: 10, numeroDocumento: '', facturaId: '', referencia: '', ...extra });
  it.each([
    ['el mismo pagoId una vez', { Zelle: [c('p1')] }, { Zelle: [c('p1')] }, 1],
    ['bajo la primera clave del mismo método', { 'Pago Movil': [c('p1')] }, { 'Pago Móvil': [c('p2')] }, 2],
    ['la misma factura, monto a 0.004 y misma referencia: repetido',
      { Zelle: [c('a', { facturaId: 'F1', ventaMonto: 10 })] }, { Zelle: [c('b', { facturaId: 'F1', ventaMonto: 10.004 })] }, 1],
    ['la misma factura con 0.01 de diferencia: dos',
      { Zelle: [c('a', { facturaId: 'F1' })] }, { Zelle: [c('b', { facturaId: 'F1', ventaMonto: 10.01 })] }, 2],
    ['el documento local es la factura de la nube: repetido',
      { Zelle: [c('a', { numeroDocumento: 'F1' })] }, { Zelle: [c('b', { facturaId: 'F1', numeroDocumento: 'F1' })] }, 1],
    ['otra referencia: dos',
      { Zelle: [c('a', { facturaId: 'F1', referencia: '1' })] }, { Zelle: [c('b', { facturaId: 'F1', referencia: '2' })] }, 2],
  ])('%s', (_, locales, nube, cuantos) => {
    const r = combinarClientes(locales, nube);
    expect(Object.keys(r)).toHaveLength(1);
    expect(Object.values(r)[0]).toHaveLength(cuantos);
  });
});

describe('la tarjeta de un método', () => {
  it.each([
    [10, 10.04, 'cuadrado', 'Cuadrado', '¡Totalmente Cuadrado!'],
    [10, 10.05, 'sobran', 'Sobran +$0,05', 'ℹ️ Sobrante declarado: +$0,05'],
    [10, 9.95, 'faltan', 'Faltan -$0,05', '⚠️ Faltan por justificar: -$0,05'],
    [12.3, 2.3, 'faltan', 'Faltan -$10,00', '⚠️ Faltan por justificar: -$10,00'],
  ])('sistema %j y físico %j: %s', (s, f, estado, insignia, linea) => {
    const fig = figurasTarjeta(s, f);
    expect(fig.estado).toBe(estado);
    expect(textoInsignia(fig)).toBe(insignia);
    expect(textoEstado(fig)).toBe(linea);
  });

  it('sin montos no hay insignia', () => {
    expect(figurasTarjeta(0, 0).conInsignia).toBe(false);
    expect(figurasTarjeta(0, 1).conInsignia).toBe(true);
  });

  it('resume por banco las filas con banco, en bolívares y dólares', () => {
    expect(resumenPorBanco([
      { banco: 'Banesco', monto: '100', moneda: 'VES' }, { banco: 'Banesco', monto: '5', moneda: 'USD' },
      { banco: ' ', monto: '9', moneda: 'USD' }, { banco: 'BDV', monto: '', moneda: 'VES' },
    ])).toEqual([{ banco: 'Banesco', txs: 2, bs: 100, usd: 5 }, { banco: 'BDV', txs: 1, bs: 0, usd: 0 }]);
  });
});
