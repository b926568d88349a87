import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { EVENTO_LISTO, puenteDe, trasOperacion } from './puente.js';
import { useEsperaPuente, usePuenteListo } from './usePuenteListo.js';

afterEach(() => {
  delete window.tarvo;
  vi.useRealTimers();
});

describe('llamar', () => {
  it.each([
    ['sin back end', undefined, 'GetConfig no disponible'],
    ['sin esa operación', { App: { Otra: vi.fn() } }, 'GetConfig no disponible'],
    ['con algo que no es función', { App: { GetConfig: 'x' } }, 'GetConfig no disponible'],
    ['que falla al instante', { App: { GetConfig: () => { throw new Error('roto'); } } }, 'roto'],
    ['que rechaza', { App: { GetConfig: () => Promise.reject(new Error('db cerrada')) } }, 'db cerrada'],
  ])('%s rechaza con el texto del fallo', async (_, tarvo, texto) => {
    await expect(puenteDe({ tarvo }).llamar('GetConfig')).rejects.toThrow(texto);
  });

  it('pasa los argumentos, devuelve la respuesta y avisa solo de lo que respondió', async () => {
    const hechas = vi.fn();
    const quitar = trasOperacion(hechas);
    const App = { Sumar: vi.fn((a, b) => a + b), Fallar: vi.fn().mockRejectedValue(new Error('no')) };
    const bridge = puenteDe({ tarvo: { App } });
    await expect(bridge.llamar('Sumar', 2, 3)).resolves.toBe(5);
    await expect(bridge.llamar('Fallar')).rejects.toThrow('no');
    await expect(bridge.llamar('Falta')).rejects.toThrow('Falta no disponible');
    quitar();
    await bridge.llamar('Sumar', 1, 1);
    expect(hechas.mock.calls).toEqual([['Sumar']]);
  });

  it('busca el back end en el momento de la llamada y expone solo sus funciones', async () => {
    const win = {};
    const bridge = puenteDe(win);
    expect(bridge.conectado()).toBe(false);
    expect(bridge.operaciones()).toEqual({});
    win.tarvo = { App: { LoginConPin: vi.fn().mockResolvedValue({ id: 'u1' }), version: '1' } };
    expect(bridge.conectado()).toBe(true);
    expect(bridge.ofrece('LoginConPin')).toBe(true);
    expect(bridge.ofrece('version')).toBe(false);
    const ops = bridge.operaciones();
    expect(Object.keys(ops)).toEqual(['LoginConPin']);
    await expect(ops.LoginConPin('1234')).resolves.toEqual({ id: 'u1' });
    expect(win.tarvo.App.LoginConPin).toHaveBeenCalledWith('1234');
  });
});

describe('back end listo', () => {
  it('sigue el evento de listo, o lo ve ya conectado al montar', () => {
    const { result } = renderHook(() => usePuenteListo());
    expect(result.current).toBe(false);
    window.tarvo = { App: {} };
    act(() => { window.dispatchEvent(new Event(EVENTO_LISTO)); });
    expect(result.current).toBe(true);
    expect(renderHook(() => usePuenteListo()).result.current).toBe(true);
  });

  it.each([
    ['llega a tiempo', 1200, true, true],
    ['no llega: la espera se cumple a los 25 × 100 ms', 2500, false, true],
    ['no llega y no ha pasado el plazo', 2499, false, false],
  ])('la espera acotada cuando el back end %s', (_, ms, conectar, cumplida) => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useEsperaPuente({ intentos: 25, pausaMs: 100 }));
    act(() => { vi.advanceTimersByTime(ms - 1); });
    if (conectar) {
      window.tarvo = { App: {} };
      act(() => { window.dispatchEvent(new Event(EVENTO_LISTO)); });
    } else {
      act(() => { vi.advanceTimersByTime(1); });
    }
    expect(result.current).toBe(cumplida);
  });
});
