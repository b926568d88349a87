import { describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { AVISO_AL_DIA, AVISO_CORREGIDOS, AVISO_SIN_CLIENTES, useConteoArqueo } from './useConteoArqueo.js';
import { construirMetodosArqueo } from './metodosArqueo.js';

const ANA = { pagoId: 'p1', facturaId: 'f1', numeroDocumento: 'F1', cliente: 'Ana', ventaMonto: 20, referencia: '111111' };
const LUIS = { pagoId: 'p2', facturaId: 'f2', numeroDocumento: 'F2', cliente: 'Luis', ventaMonto: 5, referencia: '222222' };
const estado = (clientes = {}, extra = {}) => ({
  clientes, metodos: construirMetodosArqueo(), autoValidados: ['Cashea', 'Crédito'], esperados: {}, tasa: 40, ...extra,
});
const vivas = (filas, metodo) => filas.filter((f) => !f._deleted && f.metodo === metodo);

const montar = () => {
  const mostrarAviso = vi.fn();
  const h = renderHook(() => useConteoArqueo({ mostrarAviso }));
  return { ...h, mostrarAviso };
};

describe('useConteoArqueo: las filas siguen las ventas del día', () => {
  it('la carga dispone las filas de clientes y de caja; cifras iguales dejan el mismo arreglo', async () => {
    const { result } = montar();
    await act(() => result.current.alCargar(estado({ 'Pago Móvil': [ANA] })));
    const primeras = result.current.filas;
    expect(vivas(primeras, 'Pago Móvil').map((f) => [f.cliente, f.referencia])).toEqual([['Ana', '111111']]);
    expect(vivas(primeras, 'Efectivo Bs').map((f) => [f.cliente, f.banco])).toEqual([['Arqueo de Efectivo', 'Caja Principal']]);
    act(() => result.current.alCambiarCifras(estado({ 'Pago Móvil': [ANA] })));
    expect(result.current.filas).toBe(primeras);
    act(() => result.current.alCambiarCifras(estado({ 'Pago Móvil': [ANA, LUIS] })));
    expect(vivas(result.current.filas, 'Pago Móvil').map((f) => f.cliente)).toEqual(['Ana', 'Luis']);
  });

  it('lo tecleado sobrevive a la reconciliación y lo quitado no vuelve', async () => {
    const { result } = montar();
    await act(() => result.current.alCargar(estado({ 'Pago Móvil': [ANA, LUIS] })));
    const [ana, luis] = vivas(result.current.filas, 'Pago Móvil');
    act(() => result.current.editar(ana.id, 'monto', '800'));
    act(() => result.current.quitar(luis.id));
    act(() => result.current.alCambiarCifras(estado({ 'Pago Móvil': [ANA, LUIS] })));
    expect(vivas(result.current.filas, 'Pago Móvil').map((f) => [f.cliente, f.monto])).toEqual([['Ana', '800']]);
    expect(result.current.editadoEn.current).toBeGreaterThan(0);
  });

  it('el cambio de modo se mantiene cuando la lista de métodos se rehace', async () => {
    const { result } = montar();
    const e = estado({ 'Punto de Venta': [ANA, LUIS] });
    await act(() => result.current.alCargar(e));
    const punto = e.metodos.find((m) => m.id === 'Punto de Venta');
    act(() => result.current.alternarModo(punto));
    expect(result.current.modos).toEqual({ 'Punto de Venta': 'individual' });
    act(() => result.current.alCambiarCifras(estado({ 'Punto de Venta': [ANA, LUIS] })));
    expect(vivas(result.current.filas, 'Punto de Venta').map((f) => f.cliente)).toEqual(['Ana', 'Luis']);
  });

  // 20 typed into a bolívar row for a 20-dollar sale is dollars in the wrong field.
  const SIN_REF = { ...ANA, referencia: '' };
  it.each([
    ['sin clientes en el día', {}, null, ['advertencia', AVISO_SIN_CLIENTES]],
    ['con dólares tecleados en una fila de bolívares', { 'Pago Móvil': [SIN_REF] }, '20', [true, AVISO_CORREGIDOS]],
    ['todo al día', { 'Pago Móvil': [SIN_REF] }, '730', [true, AVISO_AL_DIA]],
  ])('sincronizar %s', async (_, clientes, tecleado, aviso) => {
    const { result, mostrarAviso } = montar();
    await act(() => result.current.alCargar(estado(clientes)));
    const fila = vivas(result.current.filas, 'Pago Móvil')[0];
    if (tecleado) act(() => result.current.editar(fila.id, 'monto', tecleado));
    const antes = result.current.filas;
    act(() => result.current.sincronizar());
    expect(mostrarAviso).toHaveBeenLastCalledWith(...aviso);
    if (aviso[1] === AVISO_AL_DIA) expect(result.current.filas).toBe(antes);
    if (aviso[1] === AVISO_CORREGIDOS) expect(vivas(result.current.filas, 'Pago Móvil')[0].monto).toBe('');
  });
});
