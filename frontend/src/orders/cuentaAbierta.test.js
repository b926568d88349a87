import { describe, expect, it } from 'vitest';
import {
  argumentosGuardado, colorCuenta, descuentoDeApertura, edadCuenta, guardadoCocina, lineasDeCuenta, nombreCuenta, pagadaEnMesa, partirNombre,
} from './cuentaAbierta.js';

describe('nombreCuenta', () => {
  it.each([
    ['restaurante', '12', 'Ana Pérez', 'Mesa 12 - Ana Pérez'],
    ['restaurante', '', '', 'Orden'],
    ['restaurante', '', 'Ana', 'Ana'],
    ['restaurante', ' 7 ', '  ', 'Mesa 7'],
    ['restaurante', 'Mesa 5', 'Ana', 'Mesa 5 - Ana'],
    ['restaurante', 'mesa 5', '', 'mesa 5'],
    ['restaurante', 'Mesanina', '', 'Mesa Mesanina'],
    ['general', 'Pedido 12', '', 'Pedido 12'],
    ['general', '', '', 'Venta Guardada'],
  ])('%s, %j, %j → %j', (rubro, mesa, cliente, esperado) => {
    expect(nombreCuenta(rubro, mesa, cliente)).toBe(esperado);
  });
});

describe('partirNombre', () => {
  it.each([
    ['Mesa 12 - Ana - CI/NIT: E-8456 - Tel: 0212-7771234', { mesa: '12', cliente: 'Ana', documento: 'E-8456', telefono: '0212-7771234' }],
    ['Mesa 12', { mesa: '12', cliente: '', documento: '', telefono: '' }],
    ['Mesa 12 - Ana - María', { mesa: '12', cliente: 'Ana - María', documento: '', telefono: '' }],
    ['Juan - Pedro', { mesa: '', cliente: 'Juan - Pedro', documento: '', telefono: '' }],
    ['Ana - CI/NIT: V-1', { mesa: '', cliente: 'Ana', documento: 'V-1', telefono: '' }],
  ])('%j', (nombre, esperado) => {
    expect(partirNombre(nombre)).toEqual(esperado);
  });
});

describe('edad y color de la tarjeta', () => {
  const ahora = Date.parse('2026-03-01T12:00:00Z');
  const hace = (min) => new Date(ahora - min * 60000).toISOString();
  it.each([
    [29, {}, '29 min', 'verde'],
    [30, {}, '30 min', 'ambar'],
    [59, {}, '59 min', 'ambar'],
    [60, {}, '1h 0m', 'rojo'],
    [125, {}, '2h 5m', 'rojo'],
    [-15, {}, '0 min', 'verde'],
    [200, { estado_mesa: 'PAGADA_EN_MESA' }, '3h 20m', 'verde'],
    [200, { mesero_nombre: 'Canal Sovantela' }, '3h 20m', 'naranja'],
    [5, { nombre_eventual: 'sovantela #4', estado_mesa: 'PAGADA_EN_MESA' }, '5 min', 'naranja'],
  ])('%i min %j', (min, cuenta, texto, color) => {
    const edad = edadCuenta(hace(min), ahora);
    expect(edad.texto).toBe(texto);
    expect(colorCuenta(cuenta, edad.minutos)).toBe(color);
  });

  it('reads the stamp with its offset', () => {
    expect(edadCuenta('2026-03-01T07:30:00-04:00', ahora).texto).toBe('30 min');
  });
});

describe('reopening an account', () => {
  it.each([
    [[{ precio_unitario: 10, cantidad: 8 }], 72, { tipo: 'monto', valor: 8 }],
    [[{ precio_unitario: 50, cantidad: 1 }], 45, { tipo: 'monto', valor: 5 }],
    [[{ precio_unitario: 72.004, cantidad: 1 }], 72, { tipo: 'porcentaje', valor: 0 }],
    [[{ precio_unitario: 10, cantidad: 8, descuento: 8 }], 72, { tipo: 'porcentaje', valor: 0 }],
    [[{ precio_unitario: 10, cantidad: 8 }], 0, { tipo: 'porcentaje', valor: 0 }],
  ])('lines %j against total %s', (lineas, total, esperado) => {
    expect(descuentoDeApertura(lineas, total)).toEqual(esperado);
  });

  it('turns a stored discount into an amount on the line', () => {
    expect(lineasDeCuenta([{ id: 'a', descuento: 2.5 }, { id: 'b', descuento: 0 }])).toEqual([
      { id: 'a', descuento: 2.5, descuento_tipo: 'monto', descuento_valor: 2.5 },
      { id: 'b', descuento: 0 },
    ]);
  });
});

describe('pagadaEnMesa', () => {
  it.each([
    [{ estado_mesa: 'PAGADA_EN_MESA', saldo_pendiente: 0.02 }, true],
    [{ estado_mesa: 'PAGADA_EN_MESA', saldo_pendiente: 0.03 }, false],
    [{ estado_mesa: 'ABIERTA', saldo_pendiente: 0 }, false],
  ])('%j', (cuenta, esperado) => expect(pagadaEnMesa(cuenta)).toBe(esperado));
});

describe('guardadoCocina', () => {
  const enviada = { impreso_cocina: true };
  const nueva = { impreso_cocina: false };
  it.each([
    ['', [nueva], 'GuardarComandaAbierta', 'Comanda enviada a Cocina ✓'],
    ['o1', [enviada, nueva], 'GuardarComandaAbierta', 'Comanda enviada a Cocina ✓'],
    ['o1', [enviada], 'GuardarComandaSinImprimir', 'Cambios de mesa guardados ✓'],
    ['', [enviada], 'GuardarComandaAbierta', 'Mesa actualizada ✓'],
  ])('account %j', (ordenId, carrito, op, mensaje) => {
    expect(guardadoCocina(ordenId, carrito)).toEqual({ op, mensaje });
  });
});

describe('argumentosGuardado', () => {
  it('sends every line with its discount amount, in the common order', () => {
    const estado = {
      ordenId: '', sedeId: 'sede-x', clienteId: 'c1', mesa: '4', clienteNombre: 'Ana', clienteDocumento: 'V-1', clienteTelefono: '0412',
      mesero: '', meseroId: 'm1', meseros: [{ id: 'm1', nombre: 'Luisa' }], propina: 2,
      carrito: [{ producto_id: 'p', precio_unitario: 10, cantidad: 3, descuento_tipo: 'porcentaje', descuento_valor: 10 }],
    };
    const args = argumentosGuardado(estado, { rubro: 'restaurante', sedeId: 'sede-1', cajero: null, total: 27 });
    expect(args.slice(0, 8)).toEqual(['', 'sede-1', 'cajero-1', 'c1', 'Mesa 4 - Ana', 'V-1', '0412', 'Luisa']);
    expect(args[8][0].descuento).toBe(3);
    expect(args.slice(9)).toEqual([27, 2]);
  });
});
