import { describe, expect, it } from 'vitest';
import { agregarProducto, cambiarCantidad, esPromo2x1, nuevaVenta, notasDe, quitarLinea, reemplazarPorSimilar, similaresDe } from './carrito.js';
import { estadoInicial } from './estadoInicial.js';
import { lineaCambiada } from './useLineaALaVista.js';

const MAYOR = { id: 'MAY', nombre: 'Mayor', tipo_calculo: 'PORCENTAJE_DESCUENTO', porcentaje_modificador: 0, estado_activo: true, cantidad_minima: 6 };
const cafe = { producto_id: 'cafe', nombre: 'Café', precio_venta: 10, codigo_barras: '7591', grupo_similar: 'Bebidas', precios_listas: { MAY: 8 } };
const te = { producto_id: 'te', nombre: 'Té', precio_venta: 4, grupo_similar: ' bebidas ', notas_preparacion: '["Sin azúcar"]' };
const pan = { producto_id: 'pan', nombre: 'Pan', precio_venta: 1 };
const catalogo = [cafe, te, pan];

const linea = (id, extra = {}) => ({ id, producto_id: 'cafe', nombre: 'Café', cantidad: 1, precio_unitario: 10, impreso_cocina: false, es_promo: false, ...extra });
const estado = (carrito, extra = {}) => ({ ...estadoInicial(), catalogo, listasPrecios: [MAYOR], carrito, ...extra });
const resumen = (s) => s.carrito.map((l) => [l.id, l.cantidad, l.precio_unitario]);

describe('agregar al carrito', () => {
  it.each([
    ['una línea sin enviar crece y se reprecia (volumen a las 6)', [linea('a', { cantidad: 5 })], 1, [['a', 6, 8]]],
    ['una línea enviada a cocina: otra línea', [linea('a', { cantidad: 5, impreso_cocina: true })], 1, [['a', 5, 10], ['nueva', 1, 10]]],
    ['cantidad 0 cuenta como 1', [], 0, [['nueva', 1, 10]]],
    ['nunca menos de 0,001', [], 0.0001, [['nueva', 0.001, 10]]],
  ])('%s', (_, carrito, cantidad, esperado) => {
    expect(resumen(agregarProducto(estado(carrito), cafe, cantidad, 'nueva'))).toEqual(esperado);
  });

  it('la línea nueva lleva las notas como comentario', () => {
    const [l] = agregarProducto(estado([]), te, 1, 'x').carrito;
    expect(l).toMatchObject({ producto_id: 'te', nombre: 'Té', notas: ['Sin azúcar'], comentario: 'Sin azúcar', impreso_cocina: false, ronda: 0, grupo_similar: ' bebidas ' });
  });

  it.each([
    ['Promo Cócteles 2x1', true], ['COCTELES 2X1 de la casa', true], ['Promo mojito 2x1', true], ['Mojito 2x1', false], ['Promo del día', false],
  ])('"%s" abre la promoción: %s', (nombre, esperado) => {
    expect(esPromo2x1(nombre)).toBe(esperado);
  });

  it.each([
    [['a', ' b ', ''], ['a', 'b']], ['["x", " "]', ['x']], ['"sola"', ['sola']], ['uno, dos ,', ['uno', 'dos']], [null, []], ['  ', []],
  ])('notas %j dan %j', (notas, esperado) => {
    expect(notasDe({ notas_preparacion: notas })).toEqual(esperado);
  });
});

describe('pasos de cantidad', () => {
  it.each([
    ['"−" sobre 3', linea('a', { cantidad: 3 }), -1, 2],
    ['"−" sobre 1', linea('a', { cantidad: 1 }), -1, 1],
    ['"−" sobre 0,75 kg no la sube a 1', linea('a', { cantidad: 0.75 }), -1, 0.75],
    ['"+" sobre 0,75', linea('a', { cantidad: 0.75 }), 1, 1.75],
    ['"+" sobre una línea enviada', linea('a', { cantidad: 2, impreso_cocina: true }), 1, 2],
  ])('%s da %s', (_, l, paso, cantidad) => {
    expect(cambiarCantidad(estado([l]), 'a', paso).carrito[0].cantidad).toBe(cantidad);
  });

  it('"+" hasta el mínimo de volumen reprecia', () => {
    expect(resumen(cambiarCantidad(estado([linea('a', { cantidad: 5 })]), 'a', 1))).toEqual([['a', 6, 8]]);
  });

  it('quitar deja las líneas enviadas', () => {
    const s = estado([linea('a'), linea('b', { impreso_cocina: true })]);
    expect(resumen(quitarLinea(quitarLinea(s, 'a'), 'b'))).toEqual([['b', 1, 10]]);
  });
});

describe('productos similares', () => {
  it('el mismo grupo sin contar el producto, sin importar caja ni blancos', () => {
    expect(similaresDe(catalogo, cafe).map((p) => p.producto_id)).toEqual(['te']);
    expect(similaresDe(catalogo, pan)).toEqual([]);
  });

  it.each([
    ['sin otra línea del nuevo: la línea cambia de producto sin repreciar', [linea('a', { cantidad: 2, comentario: 'Caliente' })],
      [['a', 2, 4]], { nombre: 'Té', comentario: 'Caliente', notas: ['Sin azúcar'] }],
    ['con otra línea del nuevo: se suma a ella', [linea('a', { cantidad: 2 }), linea('b', { producto_id: 'te', nombre: 'Té', precio_unitario: 4, impreso_cocina: true })],
      [['b', 3, 4]], { impreso_cocina: false }],
  ])('%s', (_, carrito, esperado, campos) => {
    const r = reemplazarPorSimilar(estado(carrito, { listaGlobalId: 'MAY' }), 'a', te);
    expect(r.mensaje).toBe('Cambiado "Café" por "Té"');
    expect(resumen(r.estado)).toEqual(esperado);
    expect(r.estado.carrito[0]).toMatchObject(campos);
  });
});

it('una venta nueva vacía la venta y deja catálogo, listas y tasa', () => {
  const s = estado([linea('a', { descuento_tipo: 'monto', descuento_valor: 1 })], {
    clienteId: 'c1', clienteNombre: 'Ana', listaGlobalId: 'MAY', descuentoGeneral: { tipo: 'monto', valor: 3 }, busqueda: 'caf',
    categoria: 'Café', resaltado: 2, ordenId: 'o1', tasaOficial: 40, modoEdicion: true,
  });
  const n = nuevaVenta(s);
  expect(n).toMatchObject({
    carrito: [], clienteId: '', clienteNombre: '', listaGlobalId: '', descuentoGeneral: { tipo: 'porcentaje', valor: 0 }, busqueda: '',
    categoria: 'Todos', resaltado: -1, ordenId: '', modoEdicion: false, tasaOficial: 40,
  });
  expect(n.catalogo).toBe(catalogo);
});

describe('la línea que el carrito lleva a la vista', () => {
  const a = linea('a');
  const b = linea('b');
  it.each([
    ['una nueva al final', [a], [a, b], 'b'],
    ['una que cambió de cantidad', [a, b], [{ ...a, cantidad: 2 }, b], 'a'],
    ['nada cambió', [a, b], [a, b], null],
    ['sólo se quitó una', [a, b], [a], null],
  ])('%s', (_, antes, ahora, clave) => {
    expect(lineaCambiada(antes, ahora)).toBe(clave);
  });
});
