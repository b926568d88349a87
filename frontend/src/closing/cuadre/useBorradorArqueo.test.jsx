// The draft hook on a fake bridge and cloud, with fake timers: when each
// change reaches the cloud, and what the 20-second poll does to the screen.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { nubeFalsa } from '../../pruebas/nubeFalsa.js';
import { METODOS_BASE } from './metodosArqueo.js';
import { SONDEO_MS, ESPERA_NUBE_MS } from './borrador.js';
import { useBorradorArqueo } from './useBorradorArqueo.js';

const SEDE = 's1';
const HOY = '2026-12-16';
const fila = (id, cambios = {}) => ({ id, metodo: 'Zelle', monto: '10', moneda: 'USD', referencia: `ref-${id}`, banco: '', cliente: '', updated_at: 1000, ...cambios });

let nube;
let cliente;
let puente;
beforeEach(() => {
  vi.useFakeTimers();
  localStorage.clear();
  nube = {};
  cliente = nubeFalsa(nube);
  puente = {
    GuardarDraftCierreSQLite: vi.fn(async () => undefined),
    ObtenerDraftCierreSQLite: vi.fn(async () => ''),
    LimpiarDraftCierreSQLite: vi.fn(async () => undefined),
  };
});
afterEach(() => {
  vi.useRealTimers();
});

function montar({ filas = [], ...inicial } = {}) {
  const setFilas = vi.fn();
  const setMetodos = vi.fn();
  const urgente = { current: false };
  const editadoEn = { current: 0 };
  const props = {
    fuentes: { puente, leerAjustes: async () => ({ sede_id: SEDE }), obtenerCliente: async () => cliente },
    conteo: { filas, urgente, editadoEn, setFilas },
    sede: SEDE,
    fecha: HOY,
    metodos: METODOS_BASE,
    listo: true,
    setMetodos,
    ...inicial,
  };
  const h = renderHook((p) => useBorradorArqueo(p), { initialProps: props });
  // The rows typed since: the same hook given new ones.
  const conFilas = (nuevas) => h.rerender({ ...props, conteo: { ...props.conteo, filas: nuevas } });
  return { ...h, props, conFilas, setFilas, setMetodos, urgente, editadoEn };
}

const subidas = () => cliente.escritas('caja_drafts');
const pasar = (ms) => act(async () => { await vi.advanceTimersByTimeAsync(ms); });

describe('useBorradorArqueo: cuándo llega a la nube', () => {
  it.each([
    ['una edición espera 400 ms', false, 0],
    ['una eliminación o una sincronización va de inmediato', true, 1],
  ])('%s', async (_, urgente, antes) => {
    const h = montar();
    await pasar(ESPERA_NUBE_MS);
    const inicio = subidas().length;
    h.urgente.current = urgente;
    h.conFilas([fila('a')]);
    await pasar(1);
    expect(subidas().length - inicio).toBe(antes);
    await pasar(ESPERA_NUBE_MS);
    expect(subidas().length - inicio).toBe(1);
    expect(subidas().at(-1).fila.transacciones.map((f) => f.id)).toEqual(['a']);
    expect(JSON.parse(localStorage.getItem(`tarvo_draft_cierre_${SEDE}`)).transacciones).toHaveLength(1);
  });

  it('al cerrar la pantalla el guardado pendiente sale de inmediato', async () => {
    const h = montar({ filas: [fila('a')] });
    await pasar(ESPERA_NUBE_MS);
    const inicio = subidas().length;
    h.conFilas([fila('a'), fila('b')]);
    h.unmount();
    await pasar(1);
    expect(subidas().length - inicio).toBe(1);
    expect(subidas().at(-1).fila.transacciones.map((f) => f.id)).toEqual(['a', 'b']);
  });

  it('un refresco que rehace los métodos sin cambiar los propios no guarda de nuevo', async () => {
    const h = montar({ filas: [fila('a')] });
    await pasar(ESPERA_NUBE_MS);
    const llamadas = puente.GuardarDraftCierreSQLite.mock.calls.length;
    h.rerender({ ...h.props, metodos: METODOS_BASE.map((m) => ({ ...m })) });
    await pasar(ESPERA_NUBE_MS);
    expect(puente.GuardarDraftCierreSQLite.mock.calls.length).toBe(llamadas);
  });
});

describe('useBorradorArqueo: el sondeo de 20 s', () => {
  it('une las filas de la nube y agrega sus métodos propios que faltan', async () => {
    const h = montar({ filas: [fila('a')] });
    await pasar(ESPERA_NUBE_MS);
    nube.caja_drafts = [{
      sede_id: SEDE,
      transacciones: [fila('a'), fila('b', { metodo: 'Zinli', monto: '4' })],
      metodos_custom: [{ id: 'Zinli', isCustom: true }],
      fecha_cierre: HOY,
      updated_at: new Date().toISOString(),
    }];
    await pasar(SONDEO_MS);
    const [cambiarFilas] = h.setFilas.mock.calls.at(-1);
    expect(cambiarFilas([fila('a')]).map((f) => f.id)).toEqual(['a', 'b']);
    const [cambiarMetodos] = h.setMetodos.mock.calls.at(-1);
    expect(cambiarMetodos(METODOS_BASE).map((m) => m.id)).toEqual([...METODOS_BASE.map((m) => m.id), 'Zinli']);
  });

  it('la sede "local" no guarda ni sondea', async () => {
    const h = montar({ sede: 'local', filas: [fila('a')] });
    await pasar(SONDEO_MS + ESPERA_NUBE_MS);
    expect(localStorage.length).toBe(0);
    expect(puente.GuardarDraftCierreSQLite).not.toHaveBeenCalled();
    expect(cliente.consultas).toHaveLength(0);
    expect(h.result.current.vivas).toBe(0);
  });
});

describe('useBorradorArqueo: limpiar', () => {
  it('un cambio que llega mientras se limpia no vuelve a escribir el borrador', async () => {
    let soltar;
    puente.LimpiarDraftCierreSQLite = vi.fn(() => new Promise((r) => { soltar = r; }));
    const h = montar({ filas: [fila('a')] });
    await pasar(ESPERA_NUBE_MS);
    let fin;
    act(() => { fin = h.result.current.limpiar(); });
    h.conFilas([fila('a'), fila('b')]);
    await pasar(ESPERA_NUBE_MS);
    await act(async () => { soltar(); await fin; });
    expect(localStorage.getItem(`tarvo_draft_cierre_${SEDE}`)).toBeNull();
    expect(h.setFilas).toHaveBeenLastCalledWith([]);
  });
});
