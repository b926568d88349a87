import { describe, expect, it } from 'vitest';
import { formatearFecha, formatearFechaHora, minutosTranscurridos, parsearFechaHora } from './marcasTiempo.js';

const INSTANTE = new Date('2026-12-14T13:38:18Z');

describe('parsearFechaHora', () => {
  it.each([
    ['2026-12-14 13:38:18', INSTANTE],
    ['2026-12-14T13:38:18', INSTANTE],
    ['2026-12-14 13:38', new Date('2026-12-14T13:38:00Z')],
    ['2026-12-14 13:38:18.250', new Date('2026-12-14T13:38:18.250Z')],
    ['2026-12-14T09:38:18-04:00', INSTANTE],
    ['2026-12-14T13:38:18Z', INSTANTE],
  ])('lee %s', (texto, esperado) => {
    expect(parsearFechaHora(texto)?.getTime()).toBe(esperado.getTime());
  });

  it.each([[''], ['   '], [null], [undefined], ['ayer'], ['2026-12-14 99:99']])('no lee %j', (valor) => {
    expect(parsearFechaHora(valor)).toBeNull();
  });
});

describe('formatearFechaHora', () => {
  it('muestra la marca sin offset como UTC, en la zona de la empresa', () => {
    const texto = formatearFechaHora('2026-12-14 13:38:18', 'America/Caracas');
    expect(texto).toBe('14/12/2026, 09:38 a. m.');
    expect(formatearFechaHora('2026-12-14T09:38:18-04:00', 'America/Caracas')).toBe(texto);
  });

  it('usa las opciones dadas en lugar del formato por defecto, sin perder la zona', () => {
    const opciones = { hour: '2-digit', minute: '2-digit', hour12: false };
    expect(formatearFechaHora(INSTANTE, 'Europe/Madrid', opciones)).toBe('14:38');
  });

  it('vacío da "-", ilegible se devuelve tal cual, zona desconocida usa el formato simple', () => {
    expect(formatearFechaHora('')).toBe('-');
    expect(formatearFechaHora(null)).toBe('-');
    expect(formatearFechaHora('ayer')).toBe('ayer');
    // In the machine's own zone: only the hour may differ.
    expect(formatearFechaHora(INSTANTE, 'Mars/Olympus')).toMatch(/^14\/12\/2026, \d{1,2}:38:18 [ap]\. m\.$/);
  });
});

describe('formatearFecha', () => {
  it.each([
    ['2026-12-15T02:30:00Z', 'America/Caracas', '14/12/2026'],
    ['2026-12-15T02:30:00Z', 'UTC', '15/12/2026'],
    ['', 'America/Caracas', '—'],
    ['ayer', 'America/Caracas', 'ayer'],
    ['no es una fecha válida', 'America/Caracas', 'no es una '],
  ])('%s en %s da %s', (valor, zona, esperado) => {
    expect(formatearFecha(valor, zona)).toBe(esperado);
  });

  it('con una zona desconocida usa la fecha sin zona', () => {
    expect(formatearFecha(INSTANTE, 'Mars/Olympus')).toBe('14/12/2026');
  });
});

describe('minutosTranscurridos', () => {
  const ahora = new Date('2026-12-14T14:00:00Z');
  it.each([
    ['2026-12-14 13:38:18', 22],
    ['2026-12-14T13:59:31Z', 0],
    ['2026-12-14T13:59:29Z', 1],
    ['2026-12-14T15:00:00Z', 0],
    ['ayer', 0],
    ['', 0],
  ])('%s', (valor, esperado) => {
    expect(minutosTranscurridos(valor, ahora)).toBe(esperado);
    expect(minutosTranscurridos(valor, ahora.getTime())).toBe(esperado);
  });
});
