import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useEventoTerminal } from './useEventoTerminal.js';

function eventosFalsos() {
  const oyentes = new Map();
  return {
    on: vi.fn((n, fn) => { oyentes.set(n, fn); return () => oyentes.delete(n); }),
    emitir: (n, d) => oyentes.get(n)?.(d),
    oyentes,
  };
}

afterEach(() => { delete window.tarvo; });

describe('useEventoTerminal', () => {
  it('recibe el evento aunque el puente conecte después de montar, y se desuscribe al desmontar', () => {
    const alEvento = vi.fn();
    const { unmount } = renderHook(() => useEventoTerminal('update_available', alEvento));
    const eventos = eventosFalsos();
    window.tarvo = { eventos };
    act(() => { window.dispatchEvent(new Event('tarvo_puente_listo')); });
    eventos.emitir('update_available', { has_update: true, latest_version: '1.1.0' });
    expect(alEvento).toHaveBeenCalledWith({ has_update: true, latest_version: '1.1.0' });
    unmount();
    expect(eventos.oyentes.size).toBe(0);
  });
});
