// One save at a time, with fakes for the dialog, the cloud and the back end.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SIN_OPERACION } from '../sinOperacion.js';
import { kitArqueo } from './kitArqueo.js';
import { nubeFalsa } from '../../pruebas/nubeFalsa.js';
import {
  AVISO_GUARDADO, AVISO_SIN_GUARDADO, ESPERA_DUPLICADOS_MS, TEXTO_NUBE_OMITIDA, argumentosCuadre, guardarVerificacion,
} from './guardarCuadre.js';

const ESTADO = { fecha: '2026-03-07', tasa: 40, sede: 'sede-1', modo: 'TURNOS', cierreExistente: null, ventasBrutas: 50, netoEsperado: 45 };

let n = 0;
const fila = (metodo, monto, referencia = '', moneda = 'USD', extra = {}) => (
  { id: `f${++n}`, metodo, monto, referencia, moneda, banco: '', cliente: '', updated_at: 1, ...extra }
);

function guardarCon({ filas, estado = ESTADO, cliente = null, confirma = true, respuesta = { ok: true, valor: null } }) {
  const confirmar = vi.fn(async () => confirma);
  const guardar = vi.fn(async () => respuesta);
  const mostrarAviso = vi.fn();
  const alGuardar = vi.fn(async () => {});
  const promesa = guardarVerificacion({
    actuales: () => ({ estado, filas }), kit: kitArqueo, confirmar, guardar, mostrarAviso, nube: async () => cliente, alGuardar,
  });
  return { promesa, confirmar, guardar, mostrarAviso, alGuardar };
}

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('guardarVerificacion: los pagos declarados dos veces', () => {
  const enNube = (referencia, monto) => nubeFalsa({ cierres_transacciones: [{ referencia, monto, cierres_caja: { sede_id: 'sede-1' } }] });
  it.each([
    ['dos Zelle con la misma referencia y monto', [fila('Zelle', '20', '5521'), fila('Zelle', '20.00', '5521')], null, '5521'],
    ['la misma referencia con otro monto', [fila('Zelle', '20', '5521'), fila('Zelle', '21', '5521')], null, null],
    ['"Cashea", "N/A" y "0000" repetidos nunca', [
      fila('Cashea', '10', 'Cashea'), fila('Cashea', '10', 'Cashea'), fila('Zelle', '5', 'N/A'), fila('Zelle', '5', 'N/A'),
      fila('Pago Móvil', '7', '0000'), fila('Pago Móvil', '7', '0000'),
    ], null, null],
    ['en la nube a 0,005', [fila('Pago Móvil', '100', ' 8841 ', 'VES')], enNube('8841', 100.005), '8841'],
    ['en la nube a 0,02', [fila('Pago Móvil', '100', '8841', 'VES')], enNube('8841', 100.02), null],
    ['en la nube a 0,01 justos', [fila('Zelle', '0.3', '77')], enNube('77', 0.31), '77'],
  ])('%s', async (_, filas, cliente, repetida) => {
    const { promesa, confirmar, guardar } = guardarCon({ filas, cliente });
    expect(await promesa).toBe(true);
    const pedido = confirmar.mock.calls[0][0];
    if (repetida) {
      expect(pedido).toMatchObject({ titulo: 'Transacciones con Misma Referencia', tipo: 'aviso', textoConfirmar: 'Continuar de todos modos', textoCancelar: 'Revisar' });
      expect(pedido.mensaje).toBe(`¡Atención! Hay transacciones con la MISMA referencia y monto:\n${repetida}\n¿Estás seguro que deseas continuar?`);
    } else {
      expect(pedido).toMatchObject({ titulo: 'Guardar Verificación Física', tipo: 'info', textoConfirmar: 'Guardar Verificación', textoCancelar: 'Cancelar' });
    }
    expect(guardar).toHaveBeenCalledTimes(1);
  });

  it('"Revisar" no guarda ni toca el conteo', async () => {
    const filas = [fila('Zelle', '20', '5521'), fila('Zelle', '20', '5521')];
    const copia = structuredClone(filas);
    const { promesa, guardar, mostrarAviso, alGuardar } = guardarCon({ filas, confirma: false });
    expect(await promesa).toBe(false);
    expect(guardar).not.toHaveBeenCalled();
    expect(mostrarAviso).not.toHaveBeenCalled();
    expect(alGuardar).not.toHaveBeenCalled();
    expect(filas).toEqual(copia);
  });

  it('la nube filtra por la sede, la fecha y cada referencia como un valor aparte, sin unir textos', async () => {
    const cliente = nubeFalsa({ cierres_transacciones: [] });
    const filas = [fila('Zelle', '1', 'a,b'), fila('Zelle', '2', 'x)y'), fila('Zelle', '3', ' a,b '), fila('Efectivo USD', '4', '')];
    await guardarCon({ filas, cliente }).promesa;
    const [q] = cliente.consultas;
    expect(q.tabla).toBe('cierres_transacciones');
    expect(q.filtros).toEqual([
      ['eq', 'cierres_caja.sede_id', 'sede-1'], ['eq', 'cierres_caja.fecha_cierre', '2026-03-07'], ['in', 'referencia', ['a,b', 'x)y']],
    ]);
  });

  it('sin referencias reales no se pregunta a la nube', async () => {
    const cliente = nubeFalsa({});
    await guardarCon({ filas: [fila('Efectivo USD', '10')], cliente }).promesa;
    expect(cliente.consultas).toHaveLength(0);
  });

  it('una nube que no responde se deja a los 2,5 s y el guardado sigue', async () => {
    vi.useFakeTimers();
    const aviso = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const muda = { from: () => { const b = { select: () => b, eq: () => b, in: () => b, then: () => {} }; return b; } };
    const { promesa, confirmar } = guardarCon({ filas: [fila('Zelle', '20', '5521')], cliente: muda });
    await vi.advanceTimersByTimeAsync(ESPERA_DUPLICADOS_MS - 1);
    expect(confirmar).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(await promesa).toBe(true);
    expect(aviso).toHaveBeenCalledWith(TEXTO_NUBE_OMITIDA, expect.stringContaining('2500'));
    expect(confirmar.mock.calls[0][0].tipo).toBe('info');
  });

  it('un fallo de la nube cuenta como pasado', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { promesa, confirmar } = guardarCon({ filas: [fila('Zelle', '20', '5521')], cliente: nubeFalsa({ cierres_transacciones: new Error('caída') }) });
    expect(await promesa).toBe(true);
    expect(console.warn).toHaveBeenCalledWith(TEXTO_NUBE_OMITIDA, 'caída');
    expect(confirmar.mock.calls[0][0].tipo).toBe('info');
  });
});

describe('argumentosCuadre', () => {
  it('lo que queda a crédito no cuenta como dinero de bancos', () => {
    const filas = [
      fila('Efectivo USD', '5', '', 'USD'),
      fila('Crédito', '5.50', 'CRÉDITO', 'USD', { banco: 'Cuenta por Cobrar' }),
    ];
    const [, , transacciones, total, , , efBs, efUsd, bcBs, bcUsd] = argumentosCuadre(filas, ESTADO, kitArqueo);
    expect([efBs, efUsd, bcBs, bcUsd]).toEqual([0, 5, 0, 0]);
    expect(total).toBeCloseTo(10.5);
    expect(transacciones.map((t) => t.metodo)).toEqual(['Efectivo USD', 'Crédito']);
  });

  it('efectivo y bancos por moneda, cada fila viva como transacción, el total y la diferencia', () => {
    const filas = [
      fila('Efectivo USD', '30', '', 'USD', { cliente: 'Arqueo de Efectivo', banco: 'Caja Principal' }),
      fila('Efectivo Bs', '400', '', 'VES'),
      fila('Zelle', '10.5', '9981', 'USD', { cliente: 'Ana', banco: 'BofA' }),
      fila('Pago Móvil', '80', '', 'VES'),
      fila('Pago Móvil', 'abc', '', 'VES'),
      fila('Zelle', '99', '1', 'USD', { _deleted: true }),
    ];
    const args = argumentosCuadre(filas, ESTADO, kitArqueo);
    expect(args).toHaveLength(11);
    const [fecha, tasa, transacciones, total, brutas, neto, efBs, efUsd, bcBs, bcUsd, diferencia] = args;
    expect([fecha, tasa, brutas, neto]).toEqual(['2026-03-07', 40, 50, 45]);
    expect([efBs, efUsd, bcBs, bcUsd]).toEqual([400, 30, 80, 10.5]);
    expect(total).toBeCloseTo(30 + 10 + 10.5 + 2);
    expect(diferencia).toBeCloseTo(total - 45);
    expect(transacciones).toEqual([
      { metodo: 'Efectivo USD', banco: 'Caja Principal', referencia: 'N/A', cliente: 'Arqueo de Efectivo', monto: 30, moneda: 'USD' },
      { metodo: 'Efectivo Bs', banco: 'N/A', referencia: 'N/A', cliente: '', monto: 400, moneda: 'VES' },
      { metodo: 'Zelle', banco: 'BofA', referencia: '9981', cliente: 'Ana', monto: 10.5, moneda: 'USD' },
      { metodo: 'Pago Móvil', banco: 'N/A', referencia: 'N/A', cliente: '', monto: 80, moneda: 'VES' },
      { metodo: 'Pago Móvil', banco: 'N/A', referencia: 'N/A', cliente: '', monto: 0, moneda: 'VES' },
    ]);
  });
});

describe('guardarVerificacion: la respuesta', () => {
  it.each([
    ['guardado', { ok: true, valor: null }, true, [true, AVISO_GUARDADO]],
    ['rechazado por el back end', { ok: false, error: new Error('La sede ya registró su cierre general del 2026-03-07') }, false,
      [false, 'Error guardando cierre: La sede ya registró su cierre general del 2026-03-07']],
    ['sin la operación', { ok: true, valor: SIN_OPERACION }, false, [false, AVISO_SIN_GUARDADO]],
  ])('%s', async (_, respuesta, limpia, aviso) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const filas = [fila('Zelle', '20', '5521')];
    const { promesa, mostrarAviso, alGuardar } = guardarCon({ filas, respuesta });
    expect(await promesa).toBe(limpia);
    expect(alGuardar).toHaveBeenCalledTimes(limpia ? 1 : 0);
    expect(mostrarAviso).toHaveBeenCalledWith(...aviso);
    expect(filas).toHaveLength(1);
  });

  it('con el cierre general del día ya hecho solo avisa', async () => {
    const estado = { ...ESTADO, modo: 'GENERAL', cierreExistente: { id: 'c1', turno: '' } };
    const { promesa, confirmar, guardar, mostrarAviso } = guardarCon({ filas: [fila('Zelle', '20')], estado });
    expect(await promesa).toBe(false);
    expect(mostrarAviso).toHaveBeenCalledWith('advertencia',
      'Esta sede opera con Cierre General Diario y ya tiene un cierre registrado (Cierre General) para el 2026-03-07.');
    expect(confirmar).not.toHaveBeenCalled();
    expect(guardar).not.toHaveBeenCalled();
  });

  it('guarda las filas de después del diálogo, no las de antes', async () => {
    let filas = [fila('Zelle', '20')];
    const guardar = vi.fn(async () => ({ ok: true, valor: null }));
    await guardarVerificacion({
      actuales: () => ({ estado: ESTADO, filas }),
      kit: kitArqueo,
      confirmar: async () => { filas = [...filas, fila('Zelle', '5')]; return true; },
      guardar,
      mostrarAviso: () => {},
      nube: async () => null,
      alGuardar: async () => {},
    });
    expect(guardar.mock.calls[0][2].map((t) => t.monto)).toEqual([20, 5]);
  });
});
