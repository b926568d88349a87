import { describe, expect, it } from 'vitest';
import { categoriasDe, crearFiltro, indexarCatalogo } from './filtroCatalogo.js';

const catalogo = [
  { producto_id: 'a', nombre: '  Café Negro', codigo_barras: '7591', grupo_similar: 'Bebidas' },
  { producto_id: 'b', nombre: 'Café\tcon Leche', codigo_barras: null, grupo_similar: ' bebidas ' },
  { producto_id: 'c', nombre: 'Crème brûlée', codigo_barras: 'X-12' },
  { producto_id: 'd', nombre: 'Té', grupo_similar: '' },
  { producto_id: 'e', nombre: '' },
];

describe('filtro de la cuadrícula', () => {
  it.each([
    ['Todos', '', ['a', 'b', 'c', 'd', 'e']],
    ['Todos', '  CAFE ', ['a', 'b']],
    ['Todos', 'brulee', ['c']],
    ['Todos', 'x-1', ['c']],
    ['Todos', 'bebidas', ['a', 'b']],
    ['Todos', '7591', ['a']],
    ['Todos', 'negro7591', []],
    ['Café', '', ['a', 'b']],
    ['Café', 'leche', ['b']],
    ['Té', 'cafe', []],
  ])('categoría %s y texto "%s"', (categoria, texto, esperado) => {
    expect(crearFiltro(catalogo).filtrar(categoria, texto).map((p) => p.producto_id)).toEqual(esperado);
  });

  it('al escribir más estrecha lo último; al borrar vuelve a la lista entera', () => {
    const { filtrar } = crearFiltro(catalogo);
    expect(filtrar('Todos', 'c').map((p) => p.producto_id)).toEqual(['a', 'b', 'c']);
    expect(filtrar('Todos', 'ca').map((p) => p.producto_id)).toEqual(['a', 'b']);
    expect(filtrar('Todos', 'c').map((p) => p.producto_id)).toEqual(['a', 'b', 'c']);
    expect(filtrar('Café', 'c').map((p) => p.producto_id)).toEqual(['a', 'b']);
  });

  it('las categorías son la primera palabra, en orden, sin repetir', () => {
    expect(categoriasDe(catalogo)).toEqual(['Todos', 'Café', 'Crème', 'Té']);
  });

  it('similares y producto por id', () => {
    const i = indexarCatalogo(catalogo);
    expect(catalogo.map(i.contarSimilares)).toEqual([1, 1, 0, 0, 0]);
    expect(i.productoDe('c')).toBe(catalogo[2]);
    expect(i.productoDe('zz')).toBeUndefined();
  });
});
