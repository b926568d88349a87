import { afterEach, describe, expect, it } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { marcarConexion } from './puente.js';
import { ProveedorPuente } from './usePuenteApp.js';

afterEach(() => { marcarConexion(window, true); });

describe('la línea de conexión', () => {
  it('aparece mientras el terminal no responde y se va cuando vuelve, sin tapar lo de abajo', () => {
    marcarConexion(window, false);
    render(<ProveedorPuente operaciones={{}}><button type="button">Cobrar</button></ProveedorPuente>);
    const linea = screen.getByRole('status');
    expect(linea).toHaveTextContent('Sin conexión con el terminal. Reintentando…');
    expect(linea.parentElement).toHaveClass('pointer-events-none');
    act(() => marcarConexion(window, true));
    expect(screen.queryByRole('status')).toBeNull();
    act(() => marcarConexion(window, false));
    expect(screen.getByRole('status')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Cobrar' })).toBeInTheDocument();
  });
});
