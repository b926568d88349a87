import { describe, expect, it } from 'vitest';
import { elegirListaCliente, elegirListaGlobal, elegirListaLinea, seleccionarCliente } from './accionesCarrito.js';
import { ELECCION_AUTOMATICA, repreciarLinea } from './repreciarLinea.js';

const listasPrecios = [
  { id: 'MAY', nombre: 'Mayorista', tipo_calculo: 'PORCENTAJE_DESCUENTO', porcentaje_modificador: 20, estado_activo: true },
  { id: 'VIP', nombre: 'VIP', tipo_calculo: 'PORCENTAJE_DESCUENTO', porcentaje_modificador: 50, estado_activo: true },
];
const catalogo = [
  { producto_id: 'cafe', nombre: 'Café', precio_venta: 10 },
  { producto_id: 'agua', nombre: 'Agua', precio_venta: 2, aplica_listas_precios: false },
];
const linea = (id, extra = {}) => ({
  id, producto_id: 'cafe', nombre: 'Café', cantidad: 1, precio_unitario: 10, impreso_cocina: false, es_promo: false,
  precio_custom: null, lista_precio_id: '', lista_manual: false, ...extra,
});
const estadoCon = (carrito, extra = {}) => ({ catalogo, listasPrecios, listaGlobalId: '', listaClienteId: '', carrito, ...extra });
const precios = (estado) => Object.fromEntries(estado.carrito.map((l) => [l.id, l.precio_unitario]));

describe('lista del carrito', () => {
  it('reprecia solo las líneas automáticas', () => {
    const estado = estadoCon([
      linea('libre'),
      linea('enviada', { impreso_cocina: true }),
      linea('promo', { es_promo: true }),
      linea('escrita', { precio_custom: 9, precio_unitario: 9 }),
      linea('manual', { lista_manual: true, lista_precio_id: 'VIP', precio_unitario: 5 }),
      linea('sin-listas', { producto_id: 'agua', precio_unitario: 2 }),
    ]);
    const r = elegirListaGlobal(estado, 'MAY');
    expect(r.listaGlobalId).toBe('MAY');
    expect(precios(r)).toEqual({ libre: 8, enviada: 10, promo: 10, escrita: 9, manual: 5, 'sin-listas': 2 });
    expect(r.carrito[0]).toMatchObject({ lista_precio_id: 'MAY', lista_precio_nombre: 'Mayorista', lista_origen: 'global', lista_manual: false });
    expect(elegirListaGlobal(r, '').carrito[0]).toMatchObject({ precio_unitario: 10, lista_precio_id: '', lista_origen: 'base' });
  });

  it('no hace nada sin listas cargadas', () => {
    const estado = estadoCon([linea('libre')], { listasPrecios: [] });
    expect(elegirListaGlobal(estado, 'MAY')).toBe(estado);
    expect(elegirListaCliente(estado, 'MAY')).toBe(estado);
    expect(elegirListaLinea(estado, 'libre', 'MAY')).toBe(estado);
  });
});

describe('lista de una línea', () => {
  it.each([
    ['una lista', linea('x'), 'VIP', { precio_unitario: 5, lista_precio_id: 'VIP', lista_manual: true, lista_origen: 'manual' }],
    ['el precio base', linea('x'), '', { precio_unitario: 10, lista_precio_id: '', lista_precio_nombre: 'Precio Base', lista_manual: true, lista_origen: 'manual_base' }],
    ['automático quita la elección', linea('x', { lista_manual: true, lista_precio_id: 'VIP', precio_unitario: 5 }), ELECCION_AUTOMATICA,
      { precio_unitario: 8, lista_precio_id: 'MAY', lista_manual: false, lista_origen: 'cliente' }],
    ['un precio escrito se pierde', linea('x', { precio_custom: 3, precio_unitario: 3 }), 'VIP',
      { precio_unitario: 5, precio_custom: null, lista_origen: 'manual' }],
    ['una línea enviada no cambia', linea('x', { impreso_cocina: true }), 'VIP', { precio_unitario: 10, lista_manual: false }],
    ['una promoción no cambia', linea('x', { es_promo: true }), 'VIP', { precio_unitario: 10, lista_manual: false }],
  ])('%s', (_, l, eleccion, esperado) => {
    const r = elegirListaLinea(estadoCon([l, linea('otra')], { listaClienteId: 'MAY' }), 'x', eleccion);
    expect(r.carrito[0]).toMatchObject(esperado);
    expect(r.carrito[1].precio_unitario).toBe(10); // only the named line
  });

  it('una línea sin id se busca por su producto', () => {
    const r = elegirListaLinea(estadoCon([linea(undefined)]), 'cafe', 'VIP');
    expect(r.carrito[0].precio_unitario).toBe(5);
  });
});

describe('cliente', () => {
  const ana = { id: 'c1', nombre: 'Ana', rif_cedula: 'V-1', telefono: '0414', lista_precio_id: 'VIP' };

  it.each([
    ['elegido: su lista se aplica', estadoCon([linea('a')]), ana,
      { clienteId: 'c1', clienteNombre: 'Ana', clienteDocumento: 'V-1', clienteTelefono: '0414', listaClienteId: 'VIP' }, 5],
    ['quitado: precio base', estadoCon([linea('a', { precio_unitario: 5 })], { clienteId: 'c1', listaClienteId: 'VIP' }), null,
      { clienteId: '', clienteNombre: '', listaClienteId: '' }, 10],
    ['la lista del carrito sigue mandando', estadoCon([linea('a')], { listaGlobalId: 'MAY' }), ana, { listaClienteId: 'VIP' }, 8],
    ['sin listas cargadas la lista del cliente queda vacía', estadoCon([linea('a')], { listasPrecios: [] }), ana,
      { clienteId: 'c1', listaClienteId: '' }, 10],
  ])('%s', (_, estado, cliente, campos, precio) => {
    const r = seleccionarCliente(estado, cliente);
    expect(r).toMatchObject(campos);
    expect(r.carrito[0].precio_unitario).toBe(precio);
  });

  it('la lista del cliente elegida en el mostrador reprecia', () => {
    const r = elegirListaCliente(estadoCon([linea('a'), linea('b', { impreso_cocina: true })]), 'MAY');
    expect(r.listaClienteId).toBe('MAY');
    expect(precios(r)).toEqual({ a: 8, b: 10 });
  });
});

describe('repreciar una línea', () => {
  it.each([
    ['un descuento fijo mayor que el nuevo importe se recorta',
      linea('x', { cantidad: 2, descuento_tipo: 'monto', descuento_valor: 30 }), {}, { precio_unitario: 10, descuento_valor: 20 }],
    ['uno menor se queda', linea('x', { cantidad: 2, descuento_tipo: 'monto', descuento_valor: 15 }), { listaGlobalId: 'MAY' },
      { precio_unitario: 8, descuento_valor: 15 }],
    ['un porcentaje no se recorta', linea('x', { cantidad: 2, descuento_tipo: 'porcentaje', descuento_valor: 30 }), {},
      { descuento_valor: 30 }],
    ['la nueva cantidad', linea('x'), { cantidad: 4 }, { cantidad: 4, precio_unitario: 10 }],
    ['el precio de un producto que no está en el catálogo es el de la línea', linea('x', { producto_id: 'otro', precio_unitario: 6 }),
      { listaGlobalId: 'VIP' }, { precio_unitario: 3 }],
    ['el producto dado manda', linea('x'), { producto: { producto_id: 'te', precio_venta: 4 }, listaGlobalId: 'VIP' },
      { precio_unitario: 2 }],
    ['una línea enviada solo cambia de cantidad', linea('x', { impreso_cocina: true, precio_unitario: 7 }),
      { cantidad: 3, listaGlobalId: 'VIP' }, { cantidad: 3, precio_unitario: 7 }],
    ['una lista manual guardada se mantiene', linea('x', { lista_manual: true, lista_precio_id: 'VIP' }), { listaGlobalId: 'MAY' },
      { precio_unitario: 5, lista_manual: true, lista_origen: 'manual' }],
    ['manual con lista nula es precio base', linea('x', { lista_manual: true, lista_precio_id: null }), { listaGlobalId: 'MAY' },
      { precio_unitario: 10, lista_origen: 'manual_base' }],
  ])('%s', (_, l, opciones, esperado) => {
    expect(repreciarLinea(l, estadoCon([l]), opciones)).toMatchObject(esperado);
  });

  it('sin listas cargadas solo cambia la cantidad', () => {
    const l = linea('x', { precio_unitario: 7 });
    expect(repreciarLinea(l, estadoCon([l], { listasPrecios: [] }), { cantidad: 5 })).toEqual({ ...l, cantidad: 5 });
  });
});
