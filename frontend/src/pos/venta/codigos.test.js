import { describe, expect, it } from 'vitest';
import { leerCodigo, separarCantidad } from './codigos.js';

const catalogo = [
  { producto_id: 'harina', nombre: 'Harina', codigo_barras: '7591234567890' },
  { producto_id: 'queso', nombre: 'Queso', codigo_barras: '12345' },
  { producto_id: 'jamon', nombre: 'Jamón', codigo_barras: '2199999' },
  { producto_id: 'cafe', nombre: 'Café', codigo_barras: ' AbC-9 ' },
  { producto_id: 'etiqueta', nombre: 'Etiqueta propia', codigo_barras: '2000000000011' },
];
const leer = (texto) => {
  const r = leerCodigo(texto, catalogo);
  return r && [r.producto.producto_id, r.cantidad];
};

describe('un código leído o escrito', () => {
  it.each([
    ['el código de barras en otra caja', 'abc-9', ['cafe', 1]],
    ['con blancos alrededor', '  7591234567890 ', ['harina', 1]],
    ['"4*" delante', '4*7591234567890', ['harina', 4]],
    ['"4 x " delante', '4 x 7591234567890', ['harina', 4]],
    ['"2.5X" delante', '2.5X7591234567890', ['harina', 2.5]],
    ['"0*" cuenta como 1', '0*7591234567890', ['harina', 1]],
    ['pesado: producto "12345", peso 01250', '2012345012500', ['queso', 1.25]],
    ['pesado con "2*" delante', '2*2012345012500', ['queso', 2.5]],
    ['pesado por los siete primeros', '2199999040000', ['jamon', 4]],
    ['un producto conocido por la etiqueta entera es un artículo normal', '2000000000011', ['etiqueta', 1]],
    ['13 caracteres que no empiezan por "2" y un dígito', '3012345012500', null],
    ['pesado con peso que no es número: rechazado', '20123450A2500', null],
    ['pesado con peso "1.500": rechazado, nunca NaN', '2012345-1.50X', null],
    ['solo blancos', '   ', null],
    ['vacío tras el prefijo', '3 x  ', null],
    ['un código desconocido', '999', null],
  ])('%s', (_, texto, esperado) => {
    expect(leer(texto)).toEqual(esperado);
  });

  it.each([
    ['3*abc', 3, 'abc'],
    ['3 X  abc ', 3, 'abc'],
    ['1.5x7', 1.5, '7'],
    ['.5*7', 1, '.5*7'],
    ['abc', 1, 'abc'],
  ])('la cantidad de "%s" es %s y el código "%s"', (texto, cantidad, codigo) => {
    expect(separarCantidad(texto)).toEqual({ cantidad, codigo });
  });
});
