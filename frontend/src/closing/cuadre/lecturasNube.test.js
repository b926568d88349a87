import { describe, expect, it } from 'vitest';
import { inicioVentana, leerNube, monedasHistoricas } from './lecturasNube.js';
import { cuadresDeFecha } from './lecturasLocales.js';
import { combinarEsperados, totales } from './figuras.js';
import { nubeFalsa } from '../../pruebas/nubeFalsa.js';

const SEDE = 'sede-1';
const FECHA = '2026-03-07';
const empresa = (extra = {}) => ({ metodos_pago: [], catalogo_config: {}, tipo_tasa: 'BCV', tasa_manual: 0, zona_horaria: '', ...extra });
const sede = (extra = {}) => [{ empresa_id: 'e1', modo_cierre: 'TURNOS', empresas: empresa(extra) }];
const pago = (id, tipo, monto, extra = {}) => ({ id, id_pos: '', tipo_pago: tipo, monto, referencia: '', ...extra });
const factura = (id, total, pagos, extra = {}) => ({ id, id_pos: '', total, saldo_pendiente: 0, es_cortesia: false, metodo_pago: '', cliente_nombre: 'Ana', clientes: null, ventas_pagos: pagos, ...extra });

const leer = (tablas, d = {}) => leerNube(nubeFalsa({ sedes: sede(), ...tablas }), { sede: SEDE, fecha: FECHA, tasa: 36.5, zona: 'America/Caracas', ...d });

describe('las cifras de la nube unidas a las locales', () => {
  it.each([
    ['50 locales bajo Pago Movil y 65 en la nube bajo Pago Móvil: 65 bajo el nombre local',
      { 'Pago Movil': 50 }, { ventas_facturas: [factura('f1', 65, [pago('p1', 'Pago Móvil', 65)])] },
      { esperados: { 'Pago Movil': 65 }, gastos: 0, tasa: 36.5 }],
    ['un gasto de 0 dólares y 3650 bolívares a 36.5 cuenta 100',
      {}, { gastos_sede: [{ monto_usd: 0, monto_bs: 3650 }, { monto_usd: 5, monto_bs: 99 }] },
      { esperados: {}, gastos: 105, tasa: 36.5 }],
    ['tipo_tasa MANUAL con 40 fija la tasa (y los gastos en bolívares)',
      {}, { sedes: sede({ tipo_tasa: 'MANUAL', tasa_manual: 40 }), gastos_sede: [{ monto_usd: null, monto_bs: 400 }] },
      { esperados: {}, gastos: 10, tasa: 40 }],
    ['un reembolso de −20 baja Pago Móvil',
      { 'Pago Móvil': 50 }, { ventas_facturas: [factura('f1', 70, [pago('p1', 'Pago Móvil', 70)]), factura('f2', -20, [pago('p2', 'pago movil', 20)])] },
      { esperados: { 'Pago Móvil': 50 }, nube: { 'Pago Móvil': 50 }, gastos: 0 }],
    ['un reembolso sin pagos resta su total al método de la factura',
      {}, { ventas_facturas: [factura('f1', 30, [pago('p1', 'Zelle', 30)]), factura('f2', -10, [], { metodo_pago: 'zelle' })] },
      { esperados: { Zelle: 20 }, gastos: 0 }],
    ['lo adeudado va a Crédito sin contar dos veces su línea de crédito',
      {}, { ventas_facturas: [factura('f1', 100, [pago('p1', 'Efectivo USD', 40), pago('p2', 'Crédito', 60)], { saldo_pendiente: 60 })] },
      { esperados: { Crédito: 60, 'Efectivo USD': 40 }, gastos: 0 }],
    ['la cortesía no cuenta, ni por factura ni por pago',
      {}, { ventas_facturas: [factura('f1', 9, [pago('p1', 'Zelle', 9)], { es_cortesia: true }), factura('f2', 5, [pago('p2', 'Cortesía', 5)]), factura('f3', 4, [pago('p3', 'Zelle', 4)], { metodo_pago: 'Regalo' })] },
      { esperados: {}, gastos: 0 }],
    ['los abonos de facturas viejas suman, sin repetir pagos ya vistos ni créditos',
      {}, {
        ventas_facturas: [factura('f1', 10, [pago('p1', 'Zelle', 10)])],
        ventas_pagos: [pago('p1', 'Zelle', 10, { ventas_facturas: { id: 'f1' } }), pago('p9', 'Pago Movil', 7.5, { ventas_facturas: [{ id: 'f0', cliente_nombre: 'Luis' }] }), pago('p8', 'Crédito', 3, { ventas_facturas: {} })],
      },
      { esperados: { Zelle: 10, 'Pago Móvil': 7.5 }, gastos: 0 }],
    ['filas rotas se leen con los valores por defecto',
      { Zelle: 1 }, {
        sedes: [{ empresas: [{ tipo_tasa: 5, catalogo_config: 'x', metodos_pago: 'y' }] }],
        ventas_facturas: [null, 7, { total: 'abc', ventas_pagos: [{ tipo_pago: 42, monto: '8' }, null, { tipo_pago: 'Zelle', monto: 'diez' }] }],
        ventas_pagos: { no: 'lista' },
        gastos_sede: [{ monto_usd: 'mucho' }, null],
      },
      { esperados: { Zelle: 1, Otros: 8 }, gastos: 0, tasa: 36.5 }],
  ])('%s', async (_, locales, tablas, r) => {
    const n = await leer(tablas);
    if (r.nube) expect(n.esperados).toEqual(r.nube);
    const e = combinarEsperados(locales, n.esperados);
    expect(e).toEqual(r.esperados);
    expect(n.gastos).toBeCloseTo(r.gastos, 9);
    if (r.tasa) expect(n.tasa).toBe(r.tasa);
    expect(totales(e, n.gastos).netoEsperado).toBeCloseTo(totales(e).ventasBrutas - r.gastos, 9);
  });
});

describe('leerNube', () => {
  it('los clientes: el saldo con su pagoId, los pagos por su id, y los abonos marcados', async () => {
    const n = await leer({
      ventas_facturas: [factura('f1', 100, [pago('p1', 'Zelle', 40, { id_pos: 'L-1', referencia: '998877', cuenta_receptora_alias: 'Banesco' }), pago('', 'Zelle', 0.0005)], { saldo_pendiente: 60, clientes: { nombre: ' Pedro ' } })],
      ventas_pagos: [pago('p9', 'Pago Móvil', 7.5, { ventas_facturas: { id: 'f0', clientes: [{ nombre: 'Luis' }] } })],
    });
    expect(n.clientes['Crédito']).toEqual([expect.objectContaining({ pagoId: 'f1_credito_saldo', cliente: 'Pedro', ventaMonto: 60, facturaId: 'f1' })]);
    expect(n.clientes.Zelle).toEqual([expect.objectContaining({ pagoId: 'L-1', ventaMonto: 40, referencia: '998877', banco: 'Banesco', cuentaReceptoraAlias: 'Banesco' })]);
    expect(n.clientes['Pago Móvil']).toEqual([expect.objectContaining({ pagoId: 'p9', cliente: 'Luis (Abono)' })]);
  });

  it('la sede fija modo, zona, autovalidados y sus métodos; en GENERAL busca el cierre del día', async () => {
    const nube = nubeFalsa({
      sedes: [{ modo_cierre: 'general', empresas: [empresa({ zona_horaria: 'America/Bogota', metodos_pago: ['Zelle', 'Transferencia BNC'], catalogo_config: { metodos_autovalidar: ['Zelle'], metodos_sedes: { Zelle: 'otra' } } })] }],
      cierres_caja: [{ id: 'c1', turno: '' }],
    });
    const n = await leerNube(nube, { sede: SEDE, fecha: FECHA, tasa: 1, zona: 'America/Caracas' });
    expect(n).toMatchObject({ modo: 'GENERAL', zona: 'America/Bogota', autoValidados: ['Zelle'], cierreExistente: { id: 'c1', turno: 'Cierre General' } });
    expect(n.metodosSede).toEqual([{ nombre: 'Transferencia BNC', canal: '' }]);
    // The company's zone differs from the one given: the day is read again in it.
    const ventas = nube.consultas.filter((q) => q.tabla === 'ventas_facturas').at(-1);
    expect(ventas.filtros).toEqual(expect.arrayContaining([
      ['eq', 'sede_id', SEDE], ['is', 'cierre_caja_id', null], ['eq', 'estado_activo', true],
      ['gte', 'fecha_venta', '2026-03-07T00:00:00-05:00'], ['lte', 'fecha_venta', '2026-03-08T06:00:00-05:00'],
    ]));
    expect(nube.leidas('cierres_transacciones')).toBe(0);
  });

  it('tras un conteo guardado la nube aporta solo lo que llegó después de él', async () => {
    const nube = nubeFalsa({ sedes: sede() });
    await leerNube(nube, { sede: SEDE, fecha: FECHA, zona: 'America/Caracas', ultimoCuadre: new Date('2026-03-07T15:30:00Z') });
    const filtros = (tabla) => nube.consultas.filter((q) => q.tabla === tabla).at(-1).filtros;
    expect(filtros('ventas_facturas')).toContainEqual(['gte', 'fecha_venta', '2026-03-07T11:30:00-04:00']);
    expect(filtros('ventas_pagos')).toContainEqual(['gte', 'fecha_pago', '2026-03-07T11:30:00-04:00']);
    // A count of before the window leaves the window as it is.
    expect(inicioVentana('2026-03-07T00:00:00-04:00', new Date('2026-03-06T20:00:00Z'))).toBe('2026-03-07T00:00:00-04:00');
    expect(inicioVentana('2026-03-07T00:00:00-04:00', null)).toBe('2026-03-07T00:00:00-04:00');
  });

  it('el último conteo de la fecha sale del historial, guardado en UTC, con los gastos que ya restaron', async () => {
    const gastos = (g) => JSON.stringify({ sistema_gastos_operativos: g });
    const puente = {
      ObtenerHistorialCierresTurno: async () => [
        { fecha_cierre: FECHA, created_at: '2026-03-07 15:30:00', desglose_json: gastos(0) },
        { fecha_cierre: FECHA, created_at: '2026-03-07 12:00:00', desglose_json: gastos(8) },
        // Brought from the branch: its record says nothing of expenses.
        { fecha_cierre: FECHA, created_at: '2026-03-07 13:00:00', desglose_json: '{"turno":"Turno 1"}' },
        { fecha_cierre: '2026-03-06', created_at: '2026-03-07 23:00:00', desglose_json: gastos(5) },
        { fecha_cierre: FECHA, created_at: '2026-03-07 14:00:00', desglose_json: 'no es JSON' },
      ],
    };
    const hoy = await cuadresDeFecha(puente, FECHA);
    expect(hoy.ultimo.toISOString()).toBe('2026-03-07T15:30:00.000Z');
    expect(hoy.gastos).toBe(8);
    expect(await cuadresDeFecha(puente, '2026-03-08')).toEqual({ ultimo: null, gastos: 0 });
    expect(await cuadresDeFecha({ ObtenerHistorialCierresTurno: async () => { throw new Error('x'); } }, FECHA))
      .toEqual({ ultimo: null, gastos: 0 });
  });

  it.each([
    ['ninguno contado', 0, 15],
    ['el primero de 10 contado: queda el de 5', 10, 5],
    ['más de lo que hay: ninguno', 20, 0],
  ])('los gastos de la fecha que ya restaron sus conteos no se restan otra vez: %s', async (_, gastosContados, quedan) => {
    const r = await leer({ gastos_sede: [{ monto_usd: 10, monto_bs: 0 }, { monto_usd: 5, monto_bs: 0 }] }, { gastosContados });
    expect(r.gastos).toBe(quedan);
  });

  it('en TURNOS no hay cierre del día; las monedas de cierres pasados solo cuando se piden', async () => {
    const nube = nubeFalsa({ sedes: sede(), cierres_transacciones: [{ metodo: 'Zelle', moneda: 'USD' }, { metodo: 'zelle', moneda: 'VES' }, { metodo: 'Banesco', moneda: 'VES' }, { metodo: 'X' }] });
    const n = await leerNube(nube, { sede: SEDE, fecha: FECHA, historicas: true });
    expect(n.cierreExistente).toBeUndefined();
    expect(nube.leidas('cierres_caja')).toBe(0);
    expect(n.monedas).toEqual({ zelle: 'USD', banesco: 'VES' });
    expect(nube.consultas.find((q) => q.tabla === 'cierres_transacciones').filtros).toContainEqual(['eq', 'cierres_caja.sede_id', SEDE]);
  });

  it('sin la sede falla entera; otra lectura que falla deja su parte en cero', async () => {
    await expect(leer({ sedes: new Error('fetch failed') })).rejects.toThrow('fetch failed');
    const n = await leer({ gastos_sede: new Error('boom'), ventas_facturas: [factura('f1', 5, [pago('p1', 'Zelle', 5)])] });
    expect(n).toMatchObject({ gastos: 0, esperados: { Zelle: 5 } });
  });

  it('monedasHistoricas ignora filas sin método o moneda', () => {
    expect(monedasHistoricas([{ metodo: 'Pago Móvil', moneda: 'VES' }, { metodo: '', moneda: 'USD' }, null])).toEqual({ 'pago móvil': 'VES', pagomovil: 'VES' });
  });
});
