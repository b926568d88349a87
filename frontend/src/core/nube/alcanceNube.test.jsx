import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { ALCANCE, PLAZO_MS, REINTENTO_MS, comprobarNube, olvidarAlcanceNube, sondear, useAlcanceNube } from './alcanceNube.js';
import AvisoNube, { TEXTO_NUBE_FUERA } from './AvisoNube.jsx';

const ajustes = { current: { ajustes: { supabase_url: 'http://nube.test' }, leidos: true } };
vi.mock('../ajustes/ProveedorAjustes.jsx', () => ({ useAjustesSiHay: () => ajustes.current }));


function Pantalla() {
  const alcance = useAlcanceNube();
  return <><span data-testid="alcance">{alcance}</span><AvisoNube alcance={alcance} /></>;
}

beforeEach(() => {
  olvidarAlcanceNube();
  ajustes.current = { ajustes: { supabase_url: 'http://nube.test' }, leidos: true };
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('el sondeo de la nube', () => {
  it.each([
    ['contesta, aunque sea con un rechazo', () => Promise.resolve({ type: 'opaque' }), true],
    ['la conexión se niega', () => Promise.reject(new TypeError('Failed to fetch')), false],
  ])('%s', async (_, respuesta, esperado) => {
    const fetchFn = vi.fn(respuesta);
    expect(await sondear('http://nube.test', { fetchFn })).toBe(esperado);
    expect(fetchFn).toHaveBeenCalledWith('http://nube.test/rest/v1/', expect.objectContaining({ mode: 'no-cors' }));
  });

  it('una nube que no contesta se da por fuera al cumplirse el plazo', async () => {
    vi.useFakeTimers();
    const fetchFn = vi.fn((_, { signal }) => new Promise((_r, rechazar) => {
      signal.addEventListener('abort', () => rechazar(new DOMException('abortada', 'AbortError')));
    }));
    const resultado = sondear('http://nube.test', { fetchFn });
    await vi.advanceTimersByTimeAsync(PLAZO_MS);
    expect(await resultado).toBe(false);
  });

  it('dos pantallas seguidas preguntan una vez', async () => {
    const fetchFn = vi.fn(() => Promise.resolve({}));
    await Promise.all([comprobarNube('http://nube.test', { fetchFn }), comprobarNube('http://nube.test', { fetchFn })]);
    await comprobarNube('http://nube.test', { fetchFn });
    expect(fetchFn).toHaveBeenCalledTimes(1);
  });
});

describe('la línea de las pantallas', () => {
  it('sin nube la dice en cuanto vence el plazo y la quita cuando vuelve', async () => {
    vi.useFakeTimers();
    let responde = false;
    vi.stubGlobal('fetch', vi.fn((_, { signal }) => (responde ? Promise.resolve({})
      : new Promise((_r, rechazar) => { signal.addEventListener('abort', () => rechazar(new Error('abortada'))); }))));
    render(<Pantalla />);
    expect(screen.getByTestId('alcance')).toHaveTextContent(ALCANCE.comprobando);
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    await act(() => vi.advanceTimersByTimeAsync(PLAZO_MS));
    expect(screen.getByRole('status')).toHaveTextContent(TEXTO_NUBE_FUERA);
    responde = true;
    await act(() => vi.advanceTimersByTimeAsync(REINTENTO_MS));
    expect(screen.getByTestId('alcance')).toHaveTextContent(ALCANCE.alAlcance);
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });

  it('una nube que se detuvo tras contestar se dice en cuanto abre la pantalla siguiente', async () => {
    vi.useFakeTimers();
    let responde = true;
    vi.stubGlobal('fetch', vi.fn(() => (responde ? Promise.resolve({}) : Promise.reject(new TypeError('Failed to fetch')))));
    render(<Pantalla />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByTestId('alcance')).toHaveTextContent(ALCANCE.alAlcance);
    cleanup();
    // Stopped two seconds later: the next screen asks again, and the
    // refused connection shows the line before the probe's time-out.
    responde = false;
    await act(() => vi.advanceTimersByTimeAsync(2000));
    render(<Pantalla />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByRole('status')).toHaveTextContent(TEXTO_NUBE_FUERA);
  });

  it('un terminal sin nube no dice nada', async () => {
    ajustes.current = { ajustes: { supabase_url: '' }, leidos: true };
    const fetchFn = vi.fn();
    vi.stubGlobal('fetch', fetchFn);
    render(<Pantalla />);
    expect(screen.getByTestId('alcance')).toHaveTextContent(ALCANCE.sinNube);
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    expect(fetchFn).not.toHaveBeenCalled();
  });
});
