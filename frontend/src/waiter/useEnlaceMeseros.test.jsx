// The realtime channel on the waiters' requests, with the cloud library
// replaced and the back end faked where the page looks for it.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, waitFor } from '@testing-library/react';
import { ProveedorPuente } from '../core/puente/usePuenteApp.js';
import { ProveedorAjustes, useAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import core from '../core/index.js';
import waiter from './index.js';
import { useEnlaceMeseros } from './useEnlaceMeseros.js';
import { PAUSA_RECONSTRUIR_MS } from './canalComandas.js';

const nube = vi.hoisted(() => ({ clientes: [] }));
vi.mock('@supabase/supabase-js', () => ({
  createClient: vi.fn((url, clave, opciones) => {
    const cliente = {
      url, clave, opciones, canales: [],
      channel(nombre) {
        const canal = { nombre, on(tipo, filtro, fn) { Object.assign(canal, { tipo, filtro, alCambio: fn }); return canal; }, subscribe(fn) { canal.estado = fn; return canal; } };
        cliente.canales.push(canal);
        return canal;
      },
      removeChannel: vi.fn(async () => 'ok'),
      realtime: { disconnect: vi.fn() },
    };
    nube.clientes.push(cliente);
    return cliente;
  }),
}));

const OPERACIONES = { ...core.operaciones, ...waiter.operaciones };
const CONTEXTO = { vista: 'catalogo', estado: { alertasPago: [] }, actualizar: () => {}, recargarCuentas: () => {}, showToast: () => {} };
const AJUSTES = { sede_id: 'sede-7', modulo_mesero_activo: true, supabase_url: 'http://nube.test', supabase_key: 'clave-publica', master_key: 'token-secreto' };

let config;
let releer;
function Sonda() {
  useEnlaceMeseros(CONTEXTO);
  releer = useAjustes().recargar;
  return null;
}

beforeEach(() => {
  nube.clientes.length = 0;
  config = { ...AJUSTES };
  window.tarvo = { App: { GetConfig: vi.fn(async () => config), ProcesarComandasEnVivo: vi.fn(async () => {}) } };
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.tarvo;
});

const montar = () => render(<ProveedorPuente operaciones={OPERACIONES}><ProveedorAjustes><Sonda /></ProveedorAjustes></ProveedorPuente>);
const conCanal = async () => {
  montar();
  await waitFor(() => expect(nube.clientes).toHaveLength(1));
  return nube.clientes[0];
};
const cambiarAjustes = (cambios) => act(async () => { Object.assign(config, cambios); await releer(); });
const avanzar = (ms) => act(async () => { await vi.advanceTimersByTimeAsync(ms); });

describe('canal en vivo de las comandas de meseros', () => {
  it('se une al canal de la sede con la clave publicable sola, sin sesión guardada ni renovada', async () => {
    const c = await conCanal();
    expect([c.url, c.clave]).toEqual(['http://nube.test', 'clave-publica']);
    expect(c.opciones.auth).toMatchObject({ persistSession: false, autoRefreshToken: false });
    expect(c.canales).toHaveLength(1);
    expect(c.canales[0].nombre).toBe('pos-realtime-comandas-sede-7');
    expect(c.canales[0].tipo).toBe('postgres_changes');
    expect(c.canales[0].filtro).toEqual({ event: '*', schema: 'public', table: 'comandas_mesero', filter: 'sede_id=eq.sede-7' });
  });

  it.each([
    ['la sede "sede-default"', { sede_id: 'sede-default' }],
    ['la sede "sede-local"', { sede_id: 'sede-local' }],
    ['sin sede', { sede_id: '' }],
    ['el módulo apagado', { modulo_mesero_activo: false }],
    ['sin dirección de la nube', { supabase_url: '' }],
  ])('con %s no hay canal', async (_, cambios) => {
    Object.assign(config, cambios);
    montar();
    await waitFor(() => expect(window.tarvo.App.GetConfig).toHaveBeenCalled());
    await act(async () => { await new Promise((r) => setTimeout(r, 30)); });
    expect(nube.clientes).toHaveLength(0);
  });

  it('un cambio en la nube llama una vez a ProcesarComandasEnVivo y lo escribe en la consola', async () => {
    const c = await conCanal();
    act(() => c.canales[0].alCambio({ eventType: 'INSERT', new: { id: 'cm-1' } }));
    await waitFor(() => expect(window.tarvo.App.ProcesarComandasEnVivo).toHaveBeenCalledTimes(1));
    expect(console.log).toHaveBeenCalledWith('[Realtime Mesero] Comanda detectada al instante:', 'INSERT');
  });

  it('un back end sin ProcesarComandasEnVivo: la llamada se omite sin fallar', async () => {
    delete window.tarvo.App.ProcesarComandasEnVivo;
    const c = await conCanal();
    const fallos = vi.fn();
    window.addEventListener('unhandledrejection', fallos);
    act(() => c.canales[0].alCambio({ eventType: 'UPDATE' }));
    await act(async () => { await new Promise((r) => setTimeout(r, 30)); });
    window.removeEventListener('unhandledrejection', fallos);
    expect(fallos).not.toHaveBeenCalled();
    expect(console.log).toHaveBeenCalledWith('[Realtime Mesero] Comanda detectada al instante:', 'UPDATE');
  });

  it('dos CHANNEL_ERROR en menos de 15 s programan una sola reconstrucción, 15 s después del último', async () => {
    const c = await conCanal();
    vi.useFakeTimers();
    act(() => c.canales[0].estado('CHANNEL_ERROR'));
    await avanzar(5000);
    act(() => c.canales[0].estado('TIMED_OUT'));
    await avanzar(PAUSA_RECONSTRUIR_MS - 1);
    expect(nube.clientes).toHaveLength(1);
    await avanzar(1);
    expect(nube.clientes).toHaveLength(2);
    expect(c.removeChannel).toHaveBeenCalledWith(c.canales[0]);
    expect(c.realtime.disconnect).toHaveBeenCalled();
    expect(nube.clientes[1].canales[0].nombre).toBe('pos-realtime-comandas-sede-7');
    // The old channel's last words change nothing.
    act(() => c.canales[0].estado('CHANNEL_ERROR'));
    await avanzar(PAUSA_RECONSTRUIR_MS * 2);
    expect(nube.clientes).toHaveLength(2);
  });

  it('apagar el módulo suelta el canal al instante y cancela la reconstrucción programada', async () => {
    const c = await conCanal();
    vi.useFakeTimers();
    act(() => c.canales[0].estado('CHANNEL_ERROR'));
    await cambiarAjustes({ modulo_mesero_activo: false });
    expect(c.removeChannel).toHaveBeenCalledWith(c.canales[0]);
    expect(c.realtime.disconnect).toHaveBeenCalled();
    await avanzar(PAUSA_RECONSTRUIR_MS * 2);
    expect(nube.clientes).toHaveLength(1);
  });

  it('otra sede cambia de canal; al irse la pantalla principal, el canal se va', async () => {
    const c = await conCanal();
    await cambiarAjustes({ sede_id: 'sede-8' });
    expect(c.removeChannel).toHaveBeenCalled();
    await waitFor(() => expect(nube.clientes).toHaveLength(2));
    const d = nube.clientes[1];
    expect(d.canales[0].nombre).toBe('pos-realtime-comandas-sede-8');
    cleanup();
    expect(d.removeChannel).toHaveBeenCalledWith(d.canales[0]);
    expect(d.realtime.disconnect).toHaveBeenCalled();
  });

  it('un fallo al construir el canal se avisa en la consola, sin nada en pantalla', async () => {
    const { createClient } = await import('@supabase/supabase-js');
    createClient.mockImplementationOnce(() => { throw new Error('supabaseKey is required.'); });
    const aviso = vi.spyOn(console, 'warn').mockImplementation(() => {});
    montar();
    await waitFor(() => expect(aviso).toHaveBeenCalledWith('[Realtime Mesero] Error inicializando canal en vivo:', expect.any(Error)));
  });
});
