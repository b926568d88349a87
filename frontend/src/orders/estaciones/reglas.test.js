import { describe, expect, it } from 'vitest';
import {
  antesDePrueba, elegirSalida, escribirSalida, escribirSalidaNueva, estacionEfectiva, moverCategoria,
  nombrePantallaKDS, textoHeredado, textoPantallasDetectadas,
} from './reglas.js';

const instaladas = ['Cocina-80', 'Barra-58'];

describe('reglas de estaciones', () => {
  it.each([
    ['el texto escrito', { nombre: 'Barra', impresora: 'PANTALLA: Sala ' }, [{ nombre: 'Tele' }], 'Sala'],
    ['una impresora instalada no es pantalla', { nombre: 'Barra', impresora: 'Cocina-80' }, [{ nombre: 'Tele' }], 'Tele'],
    ['sin pantallas: KDS y el nombre', { nombre: 'Horno', impresora: '' }, [], 'KDS Horno'],
    ['sin nombre tampoco', { nombre: '  ', impresora: 'pantalla:' }, [], 'KDS Barra'],
  ])('Usar Pantalla KDS: %s', (_, est, pantallas, nombre) => {
    expect(nombrePantallaKDS(est, pantallas, instaladas)).toBe(nombre);
  });

  it.each([
    ['no instalada: pantalla', '', 'Horno', 'pantalla:Horno'],
    ['instalada: tal cual', '', 'Cocina-80', 'Cocina-80'],
    ['ya en pantalla sigue pantalla', 'pantalla:Ho', 'Cocina-80', 'pantalla:Cocina-80'],
    ['en blanco: tal cual', '', '  ', '  '],
  ])('salida escrita en el diálogo: %s', (_, actual, texto, guardado) => {
    expect(escribirSalidaNueva(actual, texto, instaladas)).toBe(guardado);
  });

  it.each([
    ['pantalla', { impresora: 'pantalla:Sala', tipo_impresora: 'windows' }, 'pantalla'],
    ['antes pantalla, ahora impresora', { impresora: 'Cocina-80', tipo_impresora: 'pantalla' }, 'windows'],
    ['impresora escpos', { impresora: 'Cocina-80', tipo_impresora: 'escpos' }, 'escpos'],
  ])('tipo antes de probar: %s', (_, est, tipo) => {
    expect(antesDePrueba(est).tipo_impresora).toBe(tipo);
  });

  it('una antigua pantalla vuelta impresora por el selector prueba como windows', () => {
    const est = elegirSalida({ impresora: 'pantalla:Sala', tipo_impresora: 'pantalla' }, 'Cocina-80');
    expect(est.tipo_impresora).toBe('windows');
    expect(elegirSalida({ tipo_impresora: 'escpos' }, 'Barra-58').tipo_impresora).toBe('escpos');
  });

  it('el campo de texto de una pantalla guarda el prefijo', () => {
    expect(escribirSalida({ impresora: 'pantalla:a', tipo_impresora: 'pantalla' }, ' ')).toMatchObject({ impresora: 'pantalla:' });
    expect(escribirSalida({ impresora: 'pantalla:a' }, 'Sala 2')).toMatchObject({ impresora: 'pantalla:Sala 2', tipo_impresora: 'pantalla' });
    expect(escribirSalida({ impresora: 'x', tipo_impresora: 'windows' }, '\\\\Caja\\pos-80').impresora).toBe('\\\\Caja\\pos-80');
  });

  const estaciones = [{ id: 'p', nombre: 'Cocina', es_principal: true }, { id: 'b', nombre: 'Barra' }];
  const categorias = [{ id: 'beb', estacion_id: 'b' }, { id: 'pla', estacion_id: '' }];
  it.each([
    ['la propia', 'b', 'pla', 'b', 'Heredar de categoría (Cocina)'],
    ['la de su categoría', '', 'beb', 'b', 'Heredar de categoría (Barra)'],
    ['la principal', '', 'pla', 'p', 'Heredar de categoría (Cocina)'],
  ])('estación efectiva: %s', (_, propia, cat, efectiva, heredado) => {
    expect(estacionEfectiva(propia, cat, categorias, estaciones)).toBe(efectiva);
    expect(textoHeredado(cat, categorias, estaciones)).toBe(heredado);
  });
  it('sin principal ni categoría', () => {
    expect(estacionEfectiva('', 'x', [], [])).toBe('');
    expect(textoHeredado('x', [], [])).toBe('Heredar de categoría (General)');
  });

  it.each([
    [0, 'No se detectaron pantallas adicionales abiertas en este momento'],
    [1, '1 pantalla digital detectada'],
    [3, '3 pantallas digitales detectadas'],
  ])('búsqueda de pantallas con %i', (n, texto) => expect(textoPantallasDetectadas(n)).toBe(texto));

  it('mover una categoría la quita de las demás estaciones', () => {
    const r = moverCategoria([{ id: 'p', categorias_ids: ['beb'] }, { id: 'b' }], [{ id: 'beb', estacion_id: 'p' }], 'beb', 'b');
    expect(r.estaciones.map((e) => e.categorias_ids)).toEqual([[], ['beb']]);
    expect(r.categorias[0].estacion_id).toBe('b');
    expect(moverCategoria(r.estaciones, r.categorias, 'beb', '').estaciones.map((e) => e.categorias_ids)).toEqual([[], []]);
  });
});
