import { afterEach, describe, expect, it, vi } from 'vitest';
import * as fechas from './index.js';
import { desfaseZonaMinutos, diaOperativo, fechaHoyEmpresa, ventanaTurnoDia } from './zonaEmpresa.js';

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function fijarReloj(iso) {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(new Date(iso));
}

describe('desfaseZonaMinutos', () => {
  it.each([
    ['2026-12-14T13:38:18Z', 'America/Caracas', -240],
    // Midnight in Caracas, which some engines write as hour 24.
    ['2026-12-15T04:00:00Z', 'America/Caracas', -240],
    ['2026-01-15T12:00:00Z', 'Europe/Madrid', 60],
    ['2026-07-15T12:00:00Z', 'Europe/Madrid', 120],
    ['2026-07-15T12:00:00Z', 'Asia/Kolkata', 330],
    ['2026-07-15T12:00:00Z', 'UTC', 0],
    ['2026-07-15T12:00:00Z', 'Mars/Olympus', -240],
    ['no es fecha', 'America/Caracas', -240],
  ])('%s en %s', (iso, zona, esperado) => {
    expect(desfaseZonaMinutos(new Date(iso), zona)).toBe(esperado);
  });

  it('lee una hora "24" de Intl como las 00', () => {
    // 2026-12-15T00:00:00 as the engine would write it with hour 24.
    vi.spyOn(Intl.DateTimeFormat.prototype, 'formatToParts').mockReturnValue([
      { type: 'month', value: '12' },
      { type: 'day', value: '15' },
      { type: 'year', value: '2026' },
      { type: 'hour', value: '24' },
      { type: 'minute', value: '00' },
      { type: 'second', value: '00' },
    ]);
    expect(desfaseZonaMinutos(new Date('2026-12-15T04:00:00Z'), 'America/Caracas')).toBe(-240);
  });
});

describe('fechaHoyEmpresa', () => {
  it.each([
    ['2026-12-15T02:30:00Z', 'America/Caracas', '2026-12-14'],
    ['2026-12-15T02:30:00Z', 'Europe/Madrid', '2026-12-15'],
  ])('%s en %s', (iso, zona, esperado) => {
    expect(fechaHoyEmpresa(zona, new Date(iso))).toBe(esperado);
  });

  it('con una zona desconocida usa la fecha de la máquina', () => {
    const ahora = new Date(2026, 11, 14, 12, 0, 0);
    expect(fechaHoyEmpresa('Mars/Olympus', ahora)).toBe('2026-12-14');
  });

  it('usa el reloj cuando no se da el instante', () => {
    fijarReloj('2026-12-15T03:59:00Z');
    expect(fechaHoyEmpresa()).toBe('2026-12-14');
  });
});

describe('diaOperativo', () => {
  it.each([
    // 05:59 and 06:00 company time on 15 December.
    ['2026-12-15T09:59:00Z', 'America/Caracas', '2026-12-14'],
    ['2026-12-15T10:00:00Z', 'America/Caracas', '2026-12-15'],
    ['2026-12-15T04:30:00Z', 'America/Caracas', '2026-12-14'],
    ['2026-12-16T03:59:00Z', 'America/Caracas', '2026-12-15'],
    ['2026-07-15T03:59:00Z', 'Europe/Madrid', '2026-07-14'],
    ['2026-07-15T04:00:00Z', 'Europe/Madrid', '2026-07-15'],
  ])('a las %s en %s', (iso, zona, esperado) => {
    fijarReloj(iso);
    expect(diaOperativo(zona)).toBe(esperado);
  });

  it('sin zona usa Caracas', () => {
    fijarReloj('2026-12-15T09:59:00Z');
    expect(diaOperativo()).toBe('2026-12-14');
  });

  it('con una zona inservible usa el desfase de la máquina, no el de Caracas', () => {
    const tzPrevia = process.env.TZ;
    process.env.TZ = 'Asia/Tokyo';
    try {
      // 07:00 of the 15th in Tokyo; 18:00 of the 14th at -04:00.
      fijarReloj('2026-12-14T22:00:00Z');
      expect(diaOperativo('Mars/Olympus')).toBe('2026-12-15');
    } finally {
      if (tzPrevia === undefined) delete process.env.TZ;
      else process.env.TZ = tzPrevia;
    }
  });
});

describe('ventanaTurnoDia', () => {
  it.each([
    ['2026-12-14', 'America/Caracas', '2026-12-14T00:00:00-04:00', '2026-12-15T06:00:00-04:00'],
    ['2026-12-31', 'UTC', '2026-12-31T00:00:00+00:00', '2027-01-01T06:00:00+00:00'],
    ['2026-02-28', 'Asia/Kolkata', '2026-02-28T00:00:00+05:30', '2026-03-01T06:00:00+05:30'],
    // Summer time starts overnight: each end keeps its own date's offset.
    ['2026-03-28', 'Europe/Madrid', '2026-03-28T00:00:00+01:00', '2026-03-29T06:00:00+02:00'],
    ['2026-12-14', 'America/St_Johns', '2026-12-14T00:00:00-03:30', '2026-12-15T06:00:00-03:30'],
    ['2026-12-14', 'Mars/Olympus', '2026-12-14T00:00:00-04:00', '2026-12-15T06:00:00-04:00'],
  ])('%s en %s', (fecha, zona, inicio, fin) => {
    expect(ventanaTurnoDia(fecha, zona)).toEqual({ startShiftIso: inicio, endShiftIso: fin });
  });

  it('dura 30 horas en una zona sin cambio de hora', () => {
    const { startShiftIso, endShiftIso } = ventanaTurnoDia('2026-12-14');
    expect((new Date(endShiftIso) - new Date(startShiftIso)) / 3600000).toBe(30);
  });

  it.each([[''], ['14/12/2026'], ['2026-02-30'], [null]])('rechaza la fecha %j con un mensaje claro', (fecha) => {
    expect(() => ventanaTurnoDia(fecha)).toThrow(/Fecha inválida/);
  });
});

describe('nombres de los módulos de cierre y sincronización', () => {
  it('son los mismos ayudantes', () => {
    expect(fechas.offsetZonaMinutos).toBe(fechas.desfaseZonaMinutos);
    expect(fechas.fechaOperativaZona).toBe(fechas.diaOperativo);
    expect(fechas.rangoTurnoZona).toBe(fechas.ventanaTurnoDia);
  });
});
