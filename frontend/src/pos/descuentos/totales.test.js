import { describe, expect, it } from 'vitest';
import { aplicarDescuento, calcularTotales, descuentoLinea, lineasConDescuento, quitarDescuento, quitarTodosLosDescuentos } from './totales.js';

const L = (precio_unitario, cantidad, descuento_tipo, descuento_valor, id = `${precio_unitario}x${cantidad}`) => ({ id, producto_id: id, precio_unitario, cantidad, descuento_tipo, descuento_valor });

describe('descuento de una línea', () => {
  it.each([
    ['3 × 4,99 con 10 % da 1,50 (1,497 a céntimos)', L(4.99, 3, 'porcentaje', 10), 1.5],
    ['4 × 2,50 con 20 % da 2,00', L(2.5, 4, 'porcentaje', 20), 2],
    ['2 × 5 con 15 fijos queda en 10', L(5, 2, 'monto', 15), 10],
    ['un porcentaje de más de 100 cuenta 100', L(5, 2, 'porcentaje', 130), 10],
    ['sin tipo es porcentaje', L(10, 1, undefined, 25), 2.5],
    ['valor 0 o negativo: nada', L(10, 1, 'monto', -3), 0],
    ['valor que no es número: nada', L(10, 1, 'porcentaje', 'x'), 0],
    ['la mitad de céntimo sube: 0,125 → 0,13', L(1.25, 1, 'porcentaje', 10), 0.13],
    ['la representación binaria se nota: 10,05 × 10 % = 1,005 → 1,00', L(10.05, 1, 'porcentaje', 10), 1],
  ])('%s', (_, l, esperado) => {
    expect(descuentoLinea(l)).toBe(esperado);
  });
});

describe('totales', () => {
  it.each([
    ['10 y 20, 10 % en la primera y 50 % a la orden', [L(10, 1, 'porcentaje', 10), L(20, 1)], { tipo: 'porcentaje', valor: 50 },
      { bruto: 30, descuentoLineas: 1, base: 29, descuentoOrden: 14.5, descuentos: 15.5, total: 14.5, porcentaje: 52 }],
    ['una línea con descuento fijo mayor que ella aporta 0', [L(5, 2, 'monto', 15), L(3, 1)], undefined,
      { bruto: 13, descuentoLineas: 10, base: 3, descuentos: 10, total: 3, porcentaje: 77 }],
    ['descuento fijo de la orden mayor que la base', [L(10, 4)], { tipo: 'monto', valor: 50 }, { base: 40, descuentoOrden: 40, total: 0, porcentaje: 100 }],
    ['carrito vacío', [], { tipo: 'porcentaje', valor: 10 }, { bruto: 0, total: 0, porcentaje: 0 }],
  ])('%s', (_, carrito, general, esperado) => {
    expect(calcularTotales(carrito, general)).toMatchObject(esperado);
  });

  it('cada línea que sale lleva su descuento calculado', () => {
    expect(lineasConDescuento([L(4.99, 3, 'porcentaje', 10), L(2, 1)]).map((l) => l.descuento)).toEqual([1.5, 0]);
  });
});

describe('aplicar y quitar en el diálogo', () => {
  const estado = () => ({ carrito: [L(10, 4, undefined, undefined, 'a'), L(5, 2, undefined, undefined, 'b')], descuentoGeneral: { tipo: 'porcentaje', valor: 0 } });
  it.each([
    ['orden 120 % se guarda 100 %', { ambito: 'general', tipo: 'porcentaje', texto: '120' }, { tipo: 'porcentaje', valor: 100 }],
    ['orden fija de 70 sobre base 50 se guarda 50', { ambito: 'general', tipo: 'monto', texto: '70' }, { tipo: 'monto', valor: 50 }],
    ['orden con coma decimal', { ambito: 'general', tipo: 'monto', texto: '2,5' }, { tipo: 'monto', valor: 2.5 }],
    ['texto no válido es 0', { ambito: 'general', tipo: 'porcentaje', texto: 'abc' }, { tipo: 'porcentaje', valor: 0 }],
    ['negativo es 0', { ambito: 'general', tipo: 'monto', texto: '-5' }, { tipo: 'monto', valor: 0 }],
  ])('%s', (_, peticion, general) => {
    expect(aplicarDescuento(estado(), peticion).descuentoGeneral).toEqual(general);
  });

  it('orden fija de 50 sobre una base de 40 se guarda 40', () => {
    const s = { carrito: [L(10, 4)], descuentoGeneral: { tipo: 'porcentaje', valor: 0 } };
    expect(aplicarDescuento(s, { ambito: 'general', tipo: 'monto', texto: '50' }).descuentoGeneral).toEqual({ tipo: 'monto', valor: 40 });
  });

  it.each([
    ['por línea, fijo hasta su bruto', { ambito: 'unitario', clave: 'b', tipo: 'monto', texto: '25' }, 'b', { descuento_tipo: 'monto', descuento_valor: 10 }],
    ['por línea, porcentaje hasta 100', { ambito: 'unitario', clave: 'a', tipo: 'porcentaje', texto: '150' }, 'a', { descuento_tipo: 'porcentaje', descuento_valor: 100 }],
    ['una línea que no existe toma la primera', { ambito: 'unitario', clave: 'zz', tipo: 'porcentaje', texto: '5' }, 'a', { descuento_valor: 5 }],
  ])('%s', (_, peticion, id, campos) => {
    const r = aplicarDescuento(estado(), peticion);
    expect(r.carrito.find((l) => l.id === id)).toMatchObject(campos);
    expect(r.carrito.filter((l) => l.descuento_valor != null)).toHaveLength(1);
  });

  it('sin líneas el descuento por línea no cambia nada', () => {
    const s = { carrito: [], descuentoGeneral: { tipo: 'porcentaje', valor: 0 } };
    expect(aplicarDescuento(s, { ambito: 'unitario', tipo: 'monto', texto: '5' })).toBe(s);
  });

  it('quitar: el de la orden a 0, el de la línea sin campos, o todos', () => {
    let s = aplicarDescuento(estado(), { ambito: 'general', tipo: 'monto', texto: '5' });
    s = aplicarDescuento(s, { ambito: 'unitario', clave: 'a', tipo: 'porcentaje', texto: '10' });
    s = aplicarDescuento(s, { ambito: 'unitario', clave: 'b', tipo: 'porcentaje', texto: '10' });
    expect(quitarDescuento(s, { ambito: 'general' }).descuentoGeneral).toEqual({ tipo: 'monto', valor: 0 });
    const sinA = quitarDescuento(s, { ambito: 'unitario', clave: 'a' });
    expect('descuento_tipo' in sinA.carrito[0]).toBe(false);
    expect(sinA.carrito[1].descuento_valor).toBe(10);
    const limpio = quitarTodosLosDescuentos(s);
    expect(calcularTotales(limpio.carrito, limpio.descuentoGeneral).descuentos).toBe(0);
  });
});
