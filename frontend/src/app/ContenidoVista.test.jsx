// The view switch: the screen left stays hidden, as drawn, until the new one
// is painted, and is taken apart after.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { useEffect } from 'react';

const desmontadas = [];
const dibujos = { A: 0, B: 0 };
function vistaDePrueba(id) {
  return function Vista() {
    dibujos[id] += 1;
    useEffect(() => () => { desmontadas.push(id); }, []);
    return <h2>Vista {id}</h2>;
  };
}
vi.mock('./registro.js', () => ({
  registro: {
    vistaInicial: 'A',
    vistas: [{ id: 'A', Componente: vistaDePrueba('A') }, { id: 'B', Componente: vistaDePrueba('B') }],
    pestanasDe: () => [],
  },
}));
const { default: ContenidoVista } = await import('./ContenidoVista.jsx');

beforeEach(() => {
  desmontadas.length = 0;
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('el cambio de vista', () => {
  it('deja la anterior oculta y sin redibujar hasta pintar la nueva, y la desmonta después', async () => {
    vi.useFakeTimers();
    const { rerender } = render(<ContenidoVista vista="A" />);
    const antes = dibujos.A;
    rerender(<ContenidoVista vista="B" />);
    expect(screen.getByRole('heading', { name: 'Vista B' })).toBeInTheDocument();
    expect(screen.queryByRole('heading', { name: 'Vista A' })).toBeNull();
    expect(screen.getByText('Vista A', { selector: 'h2' }).closest('[hidden]')).not.toBeNull();
    expect(dibujos.A).toBe(antes);
    expect(desmontadas).toEqual([]);
    await act(async () => { await vi.advanceTimersByTimeAsync(50); });
    expect(screen.queryByText('Vista A')).toBeNull();
    expect(desmontadas).toEqual(['A']);
  });

  it('una vuelta a la vista anterior antes de pintar la dibuja de nuevo, una sola vez', async () => {
    vi.useFakeTimers();
    const { rerender } = render(<ContenidoVista vista="A" />);
    rerender(<ContenidoVista vista="B" />);
    rerender(<ContenidoVista vista="A" />);
    expect(screen.getAllByRole('heading')).toHaveLength(1);
    expect(screen.getByRole('heading', { name: 'Vista A' })).toBeInTheDocument();
    await act(async () => { await vi.advanceTimersByTimeAsync(50); });
    expect(screen.getAllByText(/^Vista /)).toHaveLength(1);
  });
});
