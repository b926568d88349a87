import { describe, expect, it } from 'vitest';
import {
  PRESETS,
  diasDeCuadricula,
  elegirFin,
  elegirInicio,
  textoBorrador,
  textoRango,
  tituloMes,
} from './periodos.js';

describe('textoRango', () => {
  it.each([
    ['2026-12-03', '2026-12-10', '3/12/2026 - 10/12/2026'],
    ['2026-12-03', '2026-12-03', '3/12/2026'],
    ['2026-12-03', '', 'Desde 3/12/2026'],
    ['', '2026-01-09', 'Hasta 9/1/2026'],
    ['', '', 'Elegir'],
    ['2026-02-30', 'mañana', 'Elegir'],
  ])('%j a %j', (inicio, fin, esperado) => {
    expect(textoRango(inicio, fin, 'Elegir')).toBe(esperado);
  });

  it('el borrador pide el inicio y toma el inicio como fin', () => {
    expect(textoBorrador('', '')).toBe('Seleccione fecha de inicio');
    expect(textoBorrador('2026-12-03', '')).toBe('3/12/2026 - 3/12/2026');
  });
});

describe('cuadrícula del mes', () => {
  it.each([
    // Starts on a Tuesday, on a Monday, on a Sunday.
    [new Date(2026, 11, 1), '2026-11-30'],
    [new Date(2026, 5, 1), '2026-06-01'],
    [new Date(2026, 2, 1), '2026-02-23'],
  ])('seis semanas desde el lunes en o antes del día 1 (%s)', (mes, primerDia) => {
    const dias = diasDeCuadricula(mes);
    expect(dias).toHaveLength(42);
    expect(dias.every((d, i) => d.getDay() === (i + 1) % 7)).toBe(true);
    const t = dias[0];
    expect(`${t.getFullYear()}-${String(t.getMonth() + 1).padStart(2, '0')}-${String(t.getDate()).padStart(2, '0')}`).toBe(
      primerDia,
    );
  });

  it('titula el mes en español con mayúscula inicial', () => {
    expect(tituloMes(new Date(2026, 11, 1))).toBe('Diciembre 2026');
  });
});

describe('reglas del rango', () => {
  it.each([
    ['inicio después del fin lleva el fin', elegirInicio, { inicio: '2026-12-01', fin: '2026-12-05' }, '2026-12-10', { inicio: '2026-12-10', fin: '2026-12-10' }],
    ['inicio antes del fin lo deja', elegirInicio, { inicio: '2026-12-01', fin: '2026-12-20' }, '2026-12-10', { inicio: '2026-12-10', fin: '2026-12-20' }],
    ['inicio sin fin', elegirInicio, { inicio: '', fin: '' }, '2026-12-10', { inicio: '2026-12-10', fin: '' }],
    ['fin antes del inicio lleva el inicio', elegirFin, { inicio: '2026-12-10', fin: '' }, '2026-12-03', { inicio: '2026-12-03', fin: '2026-12-03' }],
    ['fin después del inicio lo deja', elegirFin, { inicio: '2026-12-10', fin: '' }, '2026-12-23', { inicio: '2026-12-10', fin: '2026-12-23' }],
    ['fin sin inicio', elegirFin, { inicio: '', fin: '' }, '2026-12-03', { inicio: '', fin: '2026-12-03' }],
  ])('%s', (_, elegir, borrador, dia, esperado) => {
    expect(elegir(borrador, dia)).toEqual(esperado);
  });
});

describe('períodos predefinidos', () => {
  // Wednesday 16 December 2026, machine time; and a Sunday, and 1 January.
  const miercoles = new Date(2026, 11, 16, 10, 0, 0);
  const esperado = {
    Hoy: ['2026-12-16', '2026-12-16'],
    Ayer: ['2026-12-15', '2026-12-15'],
    'Esta semana': ['2026-12-14', '2026-12-20'],
    'Última semana': ['2026-12-07', '2026-12-13'],
    'Este mes': ['2026-12-01', '2026-12-31'],
    'Último mes': ['2026-11-01', '2026-11-30'],
    'Este año': ['2026-01-01', '2026-12-31'],
    'Último año': ['2025-01-01', '2025-12-31'],
  };

  it('son ocho, en este orden, con sus rangos', () => {
    expect(PRESETS.map((p) => p.etiqueta)).toEqual(Object.keys(esperado));
    for (const p of PRESETS) {
      const r = p.calcular(miercoles);
      expect([r.inicio, r.fin], p.etiqueta).toEqual(esperado[p.etiqueta]);
    }
  });

  it.each([
    [new Date(2026, 11, 20, 23, 0), 'Esta semana', ['2026-12-14', '2026-12-20']],
    [new Date(2026, 11, 14, 0, 30), 'Última semana', ['2026-12-07', '2026-12-13']],
    [new Date(2026, 0, 1, 8, 0), 'Ayer', ['2025-12-31', '2025-12-31']],
    [new Date(2026, 0, 1, 8, 0), 'Último mes', ['2025-12-01', '2025-12-31']],
    [new Date(2026, 2, 31, 8, 0), 'Último mes', ['2026-02-01', '2026-02-28']],
  ])('%s: %s', (hoy, etiqueta, rango) => {
    const r = PRESETS.find((p) => p.etiqueta === etiqueta).calcular(hoy);
    expect([r.inicio, r.fin]).toEqual(rango);
  });
});
