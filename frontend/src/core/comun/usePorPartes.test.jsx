import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import { usePorPartes } from './usePorPartes.js';

vi.mock('./trasPintar.js', () => ({
  trasPintar: (fn) => { const p = { fn }; pendientes.push(p); return () => { p.fn = null; }; },
}));
const pendientes = [];
const pintar = () => act(() => { for (const p of pendientes.splice(0)) p.fn?.(); });

function Lista({ total }) {
  const n = usePorPartes(total, 3);
  return <ul>{Array.from({ length: n }, (_, i) => <li key={i}>{i}</li>)}</ul>;
}

afterEach(() => { cleanup(); pendientes.length = 0; });

describe('una lista larga por partes', () => {
  it('dibuja primero las que caben y todas una vez pintado el cuadro', () => {
    render(<Lista total={10} />);
    expect(screen.getAllByRole('listitem')).toHaveLength(3);
    pintar();
    expect(screen.getAllByRole('listitem')).toHaveLength(10);
  });

  it('una lista corta sale entera sin esperar', () => {
    render(<Lista total={2} />);
    expect(screen.getAllByRole('listitem')).toHaveLength(2);
    expect(pendientes).toHaveLength(0);
  });

  it('entera una vez, sigue entera cuando la lista crece', () => {
    const { rerender } = render(<Lista total={10} />);
    pintar();
    rerender(<Lista total={20} />);
    expect(screen.getAllByRole('listitem')).toHaveLength(20);
  });

  it('una lista que llega vacía y luego larga también se parte', () => {
    const { rerender } = render(<Lista total={0} />);
    rerender(<Lista total={10} />);
    expect(screen.getAllByRole('listitem')).toHaveLength(3);
    pintar();
    expect(screen.getAllByRole('listitem')).toHaveLength(10);
  });
});
