// The history hook on a fake bridge: a list that cannot be read stays as it
// was, and the cashier is told.
import { describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { PREFIJO_ERROR_HISTORIAL, useHistorialCierres } from './useHistorialCierres.js';

describe('useHistorialCierres', () => {
  it('una lectura que falla deja la lista, lo dice en un aviso y termina de cargar', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const mostrarAviso = vi.fn();
    const puente = { ObtenerHistorialCierresTurno: vi.fn(async () => { throw new Error('base cerrada'); }) };
    const { result } = renderHook(() => useHistorialCierres({ puente, mostrarAviso, enLinea: () => false }));
    await act(() => result.current.cargar());
    expect(result.current.lista).toEqual([]);
    expect(result.current.cargando).toBe(false);
    expect(mostrarAviso).toHaveBeenCalledWith(false, `${PREFIJO_ERROR_HISTORIAL}base cerrada`);
    vi.restoreAllMocks();
  });
});
