import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useAvisoPrincipal } from './useAvisoPrincipal.js';
import AvisoPrincipal from './AvisoPrincipal.jsx';

let api;
function Pantalla() {
  api = useAvisoPrincipal();
  return <AvisoPrincipal aviso={api.aviso} desvaneciendo={api.desvaneciendo} onCerrar={api.cerrarAviso} />;
}

beforeEach(() => { vi.useFakeTimers(); render(<Pantalla />); });
afterEach(() => { cleanup(); vi.useRealTimers(); });
const avanzar = (ms) => act(() => { vi.advanceTimersByTime(ms); });

describe('aviso de la pantalla principal', () => {
  it('vive 4,5 s, se desvanece 0,5 s y desaparece', () => {
    act(() => api.mostrarAviso(true, 'Configuración guardada.'));
    expect(screen.getByRole('status')).toHaveTextContent('Configuración guardada.');
    avanzar(4499);
    expect(screen.getByRole('status')).toHaveClass('opacity-100');
    avanzar(1);
    expect(screen.getByRole('status')).toHaveClass('opacity-0');
    avanzar(500);
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });

  it('un segundo aviso reemplaza al primero y vive sus 5 s completos', () => {
    act(() => api.mostrarAviso(true, 'Primero'));
    avanzar(4000);
    act(() => api.mostrarAviso(false, 'Fallo de impresora'));
    expect(screen.queryByText('Primero')).not.toBeInTheDocument();
    avanzar(4499);
    expect(screen.getByRole('alert')).toHaveTextContent('Fallo de impresora');
    expect(screen.getByRole('alert')).toHaveClass('opacity-100');
    avanzar(501);
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });

  it('se cierra con su botón', async () => {
    vi.useRealTimers();
    act(() => api.mostrarAviso(false, 'Error'));
    await userEvent.click(screen.getByRole('button', { name: 'Cerrar notificación' }));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });
});
