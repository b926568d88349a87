import { describe, expect, it, vi } from 'vitest';
import {
  argumentosRecibo, cargarLineas, filtrarFilas, indexarFilas, pagosReimpresion, reembolsoPermitido, tasaFila,
  tasaReimpresion, tipoFila, totalesPie,
} from './historial.js';

const FILAS = [
  { id: 'aaa-111', numero_documento: 'F-0009', numero_orden: 'Mesa 4', id_pos: 'pos-77', cajero_nombre: 'Marta', nombre_eventual: 'José Pérez', metodos_pago: ['Efectivo USD', 'Pago Móvil'], total: 10, propina: 1 },
  { id: 'bbb-222', cajero_nombre: 'Luis', nombre_eventual: 'Ana', metodos_pago: ['Zelle'], total: 5, propina: 0, estado_activo: false },
  { id: 'ccc-333', cajero_nombre: 'Ángel', nombre_eventual: 'Pedro', total: -2, estado_mesa: 'PAGADA_EN_MESA' },
];
const ids = (filas) => filas.map((f) => f.id);

describe('historial', () => {
  it.each([
    [{ id: 'aaa' }, ['aaa-111']],
    [{ id: ' f-0009 ' }, ['aaa-111']],
    [{ id: 'mesa 4' }, ['aaa-111']],
    [{ id: 'POS-77' }, ['aaa-111']],
    [{ id: '222' }, ['bbb-222']],
    [{ usuario: 'angel' }, ['ccc-333']],
    [{ cliente: 'perez' }, ['aaa-111']],
    [{ metodo: 'movil' }, ['aaa-111']],
    [{ metodo: 'usd, pago' }, ['aaa-111']],
    [{ usuario: 'marta', cliente: 'ana' }, []],
    [{}, ['aaa-111', 'bbb-222', 'ccc-333']],
  ])('filtra %j', (filtros, esperados) => {
    expect(ids(filtrarFilas(indexarFilas(FILAS), { id: '', usuario: '', cliente: '', metodo: '', ...filtros }))).toEqual(esperados);
  });

  it('tipo, tasa de la columna Bs y reembolso permitido', () => {
    expect(FILAS.map(tipoFila)).toEqual(['Venta', 'Anulada', 'Pagada en Mesa']);
    expect(tipoFila({ estado: 'anulado' })).toBe('Anulada');
    expect([
      tasaFila({ tasa_bcv: 40.5 }, 38), tasaFila({ tasa_bcv: 1 }, 38), tasaFila({}, 38), tasaFila({ tasa_bcv: 0.5 }, 0.9),
    ]).toEqual([40.5, 38, 38, 1]);
    expect([null, ...FILAS].map(reembolsoPermitido)).toEqual([false, true, false, false]);
  });

  it('el pie deja fuera las ventas anuladas', () => {
    expect(totalesPie(FILAS)).toEqual({ documentos: 2, propinas: 1, total: 8 });
    expect(totalesPie([])).toEqual({ documentos: 0, propinas: 0, total: 0 });
  });

  it('pagos y tasa de la reimpresión', () => {
    const guardados = [{ tipo: 'Zelle', monto: 4, tasa_cambio: 1 }, { tipo_pago: 'Pago Móvil', monto: '6', tasa_cambio: 41.2 }, {}];
    expect(pagosReimpresion(guardados, FILAS[0])).toEqual([
      { tipo_pago: 'Zelle', monto: 4 }, { tipo_pago: 'Pago Móvil', monto: 6 }, { tipo_pago: '', monto: 0 },
    ]);
    // Without stored payments, each method takes the whole total.
    expect(pagosReimpresion([], FILAS[0])).toEqual([
      { tipo_pago: 'Efectivo USD', monto: 10 }, { tipo_pago: 'Pago Móvil', monto: 10 },
    ]);
    expect(pagosReimpresion([], FILAS[2])).toEqual([]);
    expect([
      tasaReimpresion({ tasa_bcv: 39 }, guardados, 37),
      tasaReimpresion({ tasa_bcv: 1 }, guardados, 37),
      tasaReimpresion({}, [], 37),
      tasaReimpresion({}, [{ tasa_cambio: 0.5 }], 1),
    ]).toEqual([39, 41.2, 37, 1]);
  });

  it('argumentos del recibo', () => {
    const lineas = [{ producto_id: 'p1', cantidad: 1, precio_unitario: 10 }];
    expect(argumentosRecibo(FILAS[0], lineas, [], 40, { nombre: 'Yo' })).toEqual(
      ['F-0009', 'José Pérez', '', '', '', 'Marta', lineas, 10, 40, 1, []],
    );
    expect(argumentosRecibo({ id: 'x', cliente_nombre: 'Cli', total: 2 }, lineas, [], 1, { nombre: 'Yo' }).slice(0, 6)).toEqual(
      ['x', 'Cli', '', '', '', 'Yo'],
    );
    expect(argumentosRecibo({ id: 'x' }, lineas, [], 1, null).slice(0, 6)).toEqual(['x', 'Venta Rapida', '', '', '', 'Cajero']);
  });

  it('líneas: lector de cuentas si existe, luego el historial por id e id_pos', async () => {
    const llamar = vi.fn(async () => []);
    const ObtenerDetallesNube = vi.fn(async (id) => (id === 'pos-9' ? [{ nombre: 'Té' }] : []));
    const fila = { id: 'n1', id_pos: 'pos-9' };
    expect(await cargarLineas({ ofrece: () => true, llamar, ObtenerDetallesNube }, fila)).toEqual([{ nombre: 'Té' }]);
    expect(llamar.mock.calls).toEqual([['ObtenerDetallesPedido', 'n1'], ['ObtenerDetallesPedido', 'pos-9']]);
    expect(ObtenerDetallesNube.mock.calls).toEqual([['n1'], ['pos-9']]);

    llamar.mockClear();
    expect(await cargarLineas({ ofrece: () => false, llamar, ObtenerDetallesNube }, { id: 'n1' })).toEqual([]);
    expect(llamar).not.toHaveBeenCalled();
    expect(await cargarLineas({ ofrece: () => true, llamar, ObtenerDetallesNube }, fila, { conNube: false })).toEqual([]);
  });
});
