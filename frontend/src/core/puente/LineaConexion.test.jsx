import { afterEach, describe, expect, it } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { marcarConexion, marcarRechazo } from './puente.js';
import { ProveedorPuente } from './usePuenteApp.js';

afterEach(() => { marcarConexion(window, true); });

describe('la línea de conexión', () => {
  it('aparece mientras el terminal no responde y se va cuando vuelve, sin tapar lo de abajo', () => {
    marcarConexion(window, false);
    render(<ProveedorPuente operaciones={{}}><button type="button">Cobrar</button></ProveedorPuente>);
    const linea = screen.getByRole('status');
    expect(linea).toHaveTextContent('Sin conexión con el terminal. Reintentando…');
    expect(linea).toHaveClass('pointer-events-none');
    act(() => marcarConexion(window, true));
    expect(screen.queryByRole('status')).toBeNull();
    act(() => marcarConexion(window, false));
    expect(screen.getByRole('status')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Cobrar' })).toBeInTheDocument();
  });

  it('un terminal que rechaza el secreto de la página lo dice, y las operaciones responden lo mismo, nunca "no disponible"', async () => {
    const { noDisponible } = await import('./defectos.js');
    const { crearPuente } = await import('./usePuenteApp.js');
    render(<ProveedorPuente operaciones={{}}><span /></ProveedorPuente>);
    act(() => marcarRechazo(window));
    expect(screen.getByRole('status')).toHaveTextContent('El terminal se reinició: abre la dirección nueva');
    const puente = crearPuente({ LoginConPin: [noDisponible('LoginConPin')] }, window);
    await expect(puente.LoginConPin('1234')).rejects.toThrow('El terminal se reinició: abre la dirección nueva');
    act(() => marcarConexion(window, true));
    expect(screen.queryByRole('status')).toBeNull();
  });
});
