import { describe, expect, it, vi } from 'vitest';
import { conectarPuente, crearObjetoEnlazado, leerSecreto } from './conexion.js';

const respuesta = (status, cuerpo) => ({
  ok: status >= 200 && status < 300,
  status,
  text: async () => (typeof cuerpo === 'string' ? cuerpo : JSON.stringify(cuerpo)),
  json: async () => cuerpo,
});

describe('conexión con el terminal', () => {
  it('llama por nombre con la lista de argumentos y el secreto; un error llega como su texto', async () => {
    const fetchFn = vi.fn()
      .mockResolvedValueOnce(respuesta(200, { ok: 1 }))
      .mockResolvedValueOnce(respuesta(500, 'Stock insuficiente'))
      .mockResolvedValueOnce(respuesta(200, ''));
    const { App } = crearObjetoEnlazado(['Sumar'], 'sec', { fetchFn, EventSourceCtor: null });
    await expect(App.Sumar(1, 'dos')).resolves.toEqual({ ok: 1 });
    const [url, init] = fetchFn.mock.calls[0];
    expect(url).toBe('/api/Sumar');
    expect(init.method).toBe('POST');
    expect(init.headers['X-Tarvo-Secreto']).toBe('sec');
    expect(JSON.parse(init.body)).toEqual([1, 'dos']);
    await expect(App.Sumar()).rejects.toThrow('Stock insuficiente');
    await expect(App.Sumar()).resolves.toBeNull();
  });

  it('una red caída rechaza con un texto en español', async () => {
    const fetchFn = vi.fn().mockRejectedValue(new TypeError('Failed to fetch'));
    const { App } = crearObjetoEnlazado(['X'], 's', { fetchFn, EventSourceCtor: null });
    await expect(App.X()).rejects.toThrow('Fallo de conexión con el terminal');
  });

  it('expone solo las operaciones que el terminal anuncia, una vez que responde', async () => {
    const fetchFn = vi.fn()
      .mockRejectedValueOnce(new TypeError('arrancando'))
      .mockResolvedValueOnce(respuesta(200, ['GetConfig']));
    const win = { __TARVO_PUENTE__: { secreto: 's' }, location: { hash: '' }, dispatchEvent: vi.fn() };
    const enlazado = await conectarPuente({ win, fetchFn, esperaMs: 1 });
    expect(Object.keys(enlazado.App)).toEqual(['GetConfig']);
    expect(win.tarvo).toBe(enlazado);
    expect(win.dispatchEvent).toHaveBeenCalled();
  });

  it('sin secreto no expone nada; el secreto del enlace se quita de la dirección', () => {
    const replaceState = vi.fn();
    const guardado = {};
    const win = {
      location: { hash: '#secreto=abc', pathname: '/', search: '' },
      history: { replaceState },
      sessionStorage: { setItem: (k, v) => { guardado[k] = v; }, getItem: (k) => guardado[k] ?? null },
    };
    expect(leerSecreto(win)).toBe('abc');
    expect(replaceState).toHaveBeenCalledWith(null, '', '/');
    win.location.hash = '';
    expect(leerSecreto(win)).toBe('abc');  // a reload keeps it for this tab
    expect(leerSecreto({ location: { hash: '' }, sessionStorage: { getItem: () => null } })).toBe('');
  });
});
