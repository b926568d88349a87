import { describe, expect, it } from 'vitest';
import { alternarNota, guardarNota, notasRapidas } from './notas.js';
import { fijarPrecioCustom } from './precioCustom.js';
import { alternativasDe, esCodigoPesado, textoDiferencia } from './similares.js';

describe('notas rápidas', () => {
  it.each([
    ['', 'Para llevar', 'Para llevar'],
    ['Comer aquí', 'Para llevar', 'Para llevar'],
    ['Para llevar', 'Para llevar', ''],
    ['Poco picante\nPara llevar', 'Para llevar', 'Poco picante'],
    ['Poco picante', 'Comer aquí', 'Poco picante\nComer aquí'],
    ['  Poco picante \n\n Para llevar', 'Comer aquí', 'Poco picante\nComer aquí'],
    ['Sin hielo\nPoco picante', 'Sin hielo', 'Poco picante'],
  ])('%j + %j → %j', (antes, nota, despues) => {
    expect(alternarNota(antes, nota)).toBe(despues);
  });

  it('ofrece las notas del producto y el par comer aquí / para llevar', () => {
    expect(notasRapidas({ notas_preparacion: ['Sin cebolla', 'Para llevar'] })).toEqual(['Sin cebolla', 'Comer aquí', 'Para llevar']);
    expect(notasRapidas({ notas_preparacion: '["Bien cocido"]' })).toEqual(['Bien cocido', 'Comer aquí', 'Para llevar']);
  });

  it('guardar escribe el texto en cada línea del producto, enviada o no', () => {
    const carrito = [{ id: '1', producto_id: 'a', impreso_cocina: true }, { id: '2', producto_id: 'b' }, { id: '3', producto_id: 'a' }];
    const r = guardarNota({ carrito }, 'a', 'Sin sal').carrito;
    expect(r.map((l) => l.comentario)).toEqual(['Sin sal', undefined, 'Sin sal']);
  });
});

describe('precio tecleado', () => {
  const carrito = () => [
    { id: '1', producto_id: 'a', precio_unitario: 5, impreso_cocina: true, lista_origen: 'base' },
    { id: '2', producto_id: 'a', precio_unitario: 5, lista_precio_id: 'l1', lista_precio_nombre: 'Mayor', lista_manual: true, lista_origen: 'cliente' },
    { id: '3', producto_id: 'b', precio_unitario: 2 },
  ];

  it.each([['0', 0], ['3.75', 3.75], [' 12 ', 12]])('%j se aplica a las líneas no enviadas del producto', (texto, precio) => {
    const [enviada, abierta, otra] = fijarPrecioCustom({ carrito: carrito() }, 'a', texto).carrito;
    expect(abierta).toMatchObject({ precio_unitario: precio, precio_custom: precio, lista_precio_id: '', lista_precio_nombre: '', lista_manual: false, lista_origen: 'custom' });
    expect(enviada.precio_unitario).toBe(5);
    expect(otra.precio_unitario).toBe(2);
  });

  it.each(['abc', '-1', '', '1.2.3'])('%j no cambia nada', (texto) => {
    const estado = { carrito: carrito() };
    expect(fijarPrecioCustom(estado, 'a', texto)).toBe(estado);
  });
});

describe('similares y códigos en la búsqueda', () => {
  it.each([
    [5.004, 5, 'Mismo precio'],
    [4.996, 5, 'Mismo precio'],
    [6.5, 5, '+$1,50'],
    [4.25, 5, 'Ahorro -$0,75'],
    [5.006, 5, '+$0,01'],
  ])('%s frente a %s: %j', (precio, actual, texto) => {
    expect(textoDiferencia(precio, actual)).toBe(texto);
  });

  it('las alternativas comparten el grupo recortado y en minúsculas, sin el propio producto', () => {
    const catalogo = [
      { producto_id: 'a', grupo_similar: 'Refrescos' }, { producto_id: 'b', grupo_similar: ' refrescos ' },
      { producto_id: 'c', grupo_similar: 'Jugos' }, { producto_id: 'd', grupo_similar: '' }, { producto_id: 'e' },
    ];
    expect(alternativasDe(catalogo, catalogo[0]).map((p) => p.producto_id)).toEqual(['b']);
    expect(alternativasDe(catalogo, catalogo[3])).toEqual([]);
    expect(alternativasDe(catalogo, catalogo[4])).toEqual([]);
  });

  it.each([
    ['2012345012500', true],
    ['2912345012500', true],
    ['2A12345012500', false],
    ['201234501250', false],
    ['7591000000017', false],
  ])('%j es código pesado: %s', (texto, pesado) => {
    expect(esCodigoPesado(texto)).toBe(pesado);
  });
});
