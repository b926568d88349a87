import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook, waitFor } from '@testing-library/react';
import { useVenta } from './useVenta.js';

afterEach(() => { delete window.tarvo; });

function montar() {
  const oyentes = {};
  window.tarvo = { App: {}, eventos: { on: (n, fn) => { oyentes[n] = fn; return () => {}; } } };
  const puente = {
    ObtenerCatalogo: vi.fn().mockResolvedValue([{ producto_id: 'p1', nombre: 'Pan', precio_venta: 1, codigo_barras: '77' }]),
    ObtenerListasPrecios: vi.fn().mockResolvedValue([]),
    ObtenerMetodosPago: vi.fn().mockResolvedValue([]),
  };
  const leerAjustes = vi.fn().mockResolvedValue({ tasa_bcv_nube: 36, puntos_ajuste: 1 });
  const { result } = renderHook(() => useVenta({ puente, leerAjustes, alAjustes: vi.fn(), mostrarAviso: vi.fn(), showToast: vi.fn() }));
  return { result, oyentes, leerAjustes };
}

describe('la venta y el terminal', () => {
  it('la carga completa deja tasa y catálogo; "tasa_actualizada" cambia la tasa; "datos_sincronizados" recarga con ajustes frescos', async () => {
    const { result, oyentes, leerAjustes } = montar();
    await act(() => result.current.cargar());
    expect(leerAjustes).toHaveBeenLastCalledWith(false);
    expect(result.current.tasa).toBe(37);
    expect(result.current.estado.catalogo).toHaveLength(1);
    act(() => oyentes.tasa_actualizada(40));
    expect(result.current.tasa).toBe(41);
    act(() => oyentes.tasa_actualizada(0));
    expect(result.current.estado.tasaOficial).toBe(1);
    act(() => oyentes.datos_sincronizados('3 productos'));
    await waitFor(() => expect(leerAjustes).toHaveBeenLastCalledWith(true));
  });

  it('un código aceptado agrega y la venta nueva lo vacía todo; las líneas salen con su descuento', async () => {
    const { result } = montar();
    await act(() => result.current.cargar());
    let aceptado;
    act(() => { aceptado = result.current.acciones.aceptarCodigo('3*77'); });
    expect(aceptado).toBe(true);
    act(() => result.current.acciones.aplicarDescuento({ ambito: 'unitario', clave: result.current.estado.carrito[0].id, tipo: 'porcentaje', texto: '10' }));
    expect(result.current.lineasParaEnviar()[0]).toMatchObject({ cantidad: 3, descuento: 0.3 });
    expect(result.current.totales.total).toBeCloseTo(2.7);
    act(() => result.current.acciones.nuevaVenta());
    expect(result.current.estado.carrito).toEqual([]);
    expect(result.current.acciones.aceptarCodigo('zz')).toBe(false);
  });

  it('un producto 2x1 abre la promoción en vez de agregarse', () => {
    const { result } = montar();
    act(() => result.current.acciones.agregar({ producto_id: 'm', nombre: 'Promo Cócteles 2x1' }));
    expect(result.current.estado.carrito).toEqual([]);
    expect(result.current.estado.promo2x1).toMatchObject({ producto_id: 'm' });
  });
});
