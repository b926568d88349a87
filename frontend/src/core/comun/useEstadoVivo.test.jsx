import { describe, expect, it } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { useEstadoVivo } from './useEstadoVivo.js';

describe('useEstadoVivo', () => {
  it('cada cambio parte del último valor, que se lee antes de pintarse', () => {
    const { result } = renderHook(() => useEstadoVivo(() => 1));
    const [, poner, leer] = result.current;
    act(() => {
      poner((n) => n + 1);
      poner((n) => n * 10);
      expect(leer()).toBe(20);
    });
    expect(result.current[0]).toBe(20);
    expect(result.current[1]).toBe(poner);
  });

  it('el mismo valor no pinta de nuevo', () => {
    let pintadas = 0;
    const { result } = renderHook(() => { pintadas += 1; return useEstadoVivo('a'); });
    const antes = pintadas;
    act(() => result.current[1]((v) => v));
    expect(pintadas).toBe(antes);
  });
});
