import { describe, expect, it } from 'vitest';
import {
  cajerosDisponibles, filtrarFacturas, leerReporte, miCaja, porCajero, porMetodo, presetsPropinas, totales,
} from './figuras.js';

const venta = (extra) => leerReporte({ facturas: [{ propina: 1, propina_bs: 40, ...extra }] }).facturas[0];

const VENTAS = [
  venta({ id: 'a', cajero_nombre: 'José', usuario_id: 'u1', propina: 2, propina_efectivo_usd: 2, metodos_pago: ['Efectivo USD'], pagos: [{ tipo: 'Efectivo USD', monto: 10 }] }),
  venta({ id: 'b', cajero_nombre: 'jose ', propina: 3, propina_digital_usd: 3, metodos_pago: ['Pago Móvil'], pagos: [{ tipo: 'Pago Móvil', monto: 5 }] }),
  venta({ id: 'c', cajero_nombre: 'Ana', numero_documento: 'F-9', propina: 4, propina_efectivo_usd: 1, propina_digital_usd: 3, metodos_pago: ['Zelle', 'Efectivo USD'], pagos: [] }),
];
const ACTIVO = { id: 'u1', nombre: '' };
const ids = (lista) => lista.map((f) => f.id);

describe('figuras de propinas', () => {
  it.each([
    ['Mi Caja', { alcance: 'mi_caja', cajero: 'Ana' }, ['a']],
    ['un cajero, sin acentos ni mayúsculas', { alcance: 'todos', cajero: ' JOSE' }, ['a', 'b']],
    ['efectivo', { filtroCaja: 'efectivo' }, ['a', 'c']],
    ['digital', { filtroCaja: 'digital' }, ['b', 'c']],
    ['búsqueda sin acento', { busqueda: 'pago movil' }, ['b']],
    ['búsqueda de un ticket', { busqueda: 'f-9' }, ['c']],
    ['búsqueda de símbolos', { busqueda: '%$[(*' }, []],
    ['búsqueda de 1.000 caracteres', { busqueda: 'á'.repeat(1000) }, []],
    ['sin filtros', {}, ['a', 'b', 'c']],
  ])('estrecha: %s', (_, filtros, esperado) => {
    expect(ids(filtrarFacturas(VENTAS, { alcance: 'todos', cajero: '', filtroCaja: 'todos', busqueda: '', ...filtros }, ACTIVO))).toEqual(esperado);
  });

  it.each([
    ['10.00 con 3.333 en efectivo', [venta({ propina: 10, propina_efectivo_usd: 3.333, propina_digital_usd: 6.667 })], 33, 67],
    ['sin propinas', [], 0, 0],
    ['todo en efectivo', [venta({ propina: 5, propina_efectivo_usd: 5 })], 100, 0],
  ])('porcentajes: %s', (_, lista, efectivo, digital) => {
    const t = totales(lista, 40);
    expect([t.pctEfectivo, t.pctDigital]).toEqual([efectivo, digital]);
  });

  it.each([
    ['dos pagos en cero: mitades', [{ tipo: 'Efectivo USD', monto: 0 }, { tipo: 'Zelle', monto: 0 }], [['Efectivo USD', 2, true], ['Zelle', 2, false]]],
    ['por montos; un negativo pesa 0', [{ tipo: 'Zelle', monto: 30 }, { tipo: 'Efectivo Bs', monto: 10 }, { tipo: 'zelle', monto: -5 }], [['Zelle', 3, false], ['Efectivo Bs', 1, true]]],
    ['sin pagos', [], [['Sin método registrado', 4, false]]],
  ])('métodos: %s', (_, pagos, esperado) => {
    const g = porMetodo([venta({ propina: 4, pagos })], 40);
    expect(g.map((x) => [x.nombre, x.usd, x.efectivo])).toEqual(esperado);
  });

  it('José y "jose " son un cajero y una entrada del selector', () => {
    expect(porCajero(VENTAS, ACTIVO, 40).map((g) => [g.nombre, g.facturas, g.usd, g.mio])).toEqual([['José', 2, 5, true], ['Ana', 1, 4, false]]);
    expect(cajerosDisponibles(VENTAS)).toEqual(['Ana', 'José']);
  });

  it('Mi Caja suma sobre toda la lista, con la tasa efectiva cuando falta el monto en Bs', () => {
    const lista = [...VENTAS, venta({ id: 'd', usuario_id: 'U1 ', propina: 1, propina_bs: 0, tasa_bcv: 36 })];
    expect(miCaja(lista, ACTIVO, 40)).toEqual({ cantidad: 2, usd: 3, bs: 80, efectivo: 2 });
  });

  it('un informe con miembros ausentes o de otro tipo se lee con sus valores por defecto', () => {
    for (const r of [null, 'x', { facturas: 'no' }, { facturas: [null, 7, { propina: '3', metodos_pago: 'x', pagos: {} }] }]) {
      const leido = leerReporte(r);
      expect(Array.isArray(leido.facturas)).toBe(true);
      for (const f of leido.facturas) {
        expect(f.propina).toBe(0);
        expect(f.metodos_pago).toEqual([]);
        expect(f.pagos).toEqual([]);
      }
    }
  });

  it.each([
    ['un domingo', new Date(2026, 2, 15), { Hoy: ['2026-03-15', '2026-03-15'], Ayer: ['2026-03-14', '2026-03-14'], Semana: ['2026-03-09', '2026-03-15'], 'Este mes': ['2026-03-01', '2026-03-15'] }],
    ['un lunes', new Date(2026, 2, 16), { Hoy: ['2026-03-16', '2026-03-16'], Ayer: ['2026-03-15', '2026-03-15'], Semana: ['2026-03-16', '2026-03-16'], 'Este mes': ['2026-03-01', '2026-03-16'] }],
  ])('atajos de fecha: %s', (_, hoy, esperado) => {
    const p = Object.fromEntries(presetsPropinas(hoy).map((x) => [x.etiqueta, [x.desde, x.hasta]]));
    expect(p).toEqual(esperado);
  });
});
