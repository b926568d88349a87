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
  const esVE = (fecha, zona) =>
    new Intl.DateTimeFormat('es-VE', {
      day: '2-digit',
      month: '2-digit',
      year: 'numeric',
      hour: '2-digit',
      minute: '2-digit',
      hour12: true,
      timeZone: zona,
    }).format(fecha);

  it('muestra la marca sin offset como UTC, en la zona de la empresa', () => {
    const texto = formatearFechaHora('2026-12-14 13:38:18', 'America/Caracas');
    expect(texto).toBe(esVE(INSTANTE, 'America/Caracas'));
    expect(texto).toContain('14/12/2026');
    expect(texto).toContain('09:38');
    expect(formatearFechaHora('2026-12-14T09:38:18-04:00', 'America/Caracas')).toBe(texto);
  });

  it('usa las opciones dadas en lugar del formato por defecto, sin perder la zona', () => {
    const opciones = { hour: '2-digit', minute: '2-digit', hour12: false };
    expect(formatearFechaHora(INSTANTE, 'Europe/Madrid', opciones)).toBe(
      INSTANTE.toLocaleString('es-VE', { ...opciones, timeZone: 'Europe/Madrid' }),
    );
  });

  it('vacío da "-", ilegible se devuelve tal cual, zona desconocida usa el formato simple', () => {
    expect(formatearFechaHora('')).toBe('-');
    expect(formatearFechaHora(null)).toBe('-');
    expect(formatearFechaHora('ayer')).toBe('ayer');
    expect(formatearFechaHora(INSTANTE, 'Mars/Olympus')).toBe(INSTANTE.toLocaleString('es-VE'));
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
    expect(formatearFecha(INSTANTE, 'Mars/Olympus')).toBe(
      INSTANTE.toLocaleDateString('es-VE', { day: '2-digit', month: '2-digit', year: 'numeric' }),
    );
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
