import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useToasts } from './useToasts.js';
import ListaToasts from './ListaToasts.jsx';

let api;
function Banco() {
  api = useToasts();
  return <ListaToasts toasts={api.toasts} onDismiss={api.dismiss} />;
}

beforeEach(() => { vi.useFakeTimers(); render(<Banco />); });
afterEach(() => { cleanup(); vi.useRealTimers(); });

const avanzar = (ms) => act(() => { vi.advanceTimersByTime(ms); });

describe('toasts', () => {
  it('duran 3500 ms por defecto, o lo indicado; 0 no caduca', () => {
    act(() => { api.showToast('Venta guardada', 'success'); api.showToast('Largo', 'info', 8000); api.showToast('Fijo', 'info', 0); });
    avanzar(3499);
    expect(screen.getByText('Venta guardada')).toBeInTheDocument();
    avanzar(1);
    expect(screen.queryByText('Venta guardada')).not.toBeInTheDocument();
    expect(screen.getByText('Largo')).toBeInTheDocument();
    avanzar(4500);
    expect(screen.queryByText('Largo')).not.toBeInTheDocument();
    avanzar(60000);
    expect(screen.getByText('Fijo')).toBeInTheDocument();
  });

  it('"loading" se queda hasta actualizarse; actualizado, caduca desde ese momento', () => {
    let id;
    act(() => { id = api.showToast('Imprimiendo...', 'loading'); });
    expect(screen.queryByRole('button', { name: 'Cerrar aviso' })).not.toBeInTheDocument();
    avanzar(60000);
    expect(screen.getByText('Imprimiendo...')).toBeInTheDocument();
    act(() => { api.updateToast(id, 'Impreso', 'success'); });
    expect(screen.getByRole('status')).toHaveTextContent('Impreso');
    avanzar(3400);
    expect(screen.getByText('Impreso')).toBeInTheDocument();
    avanzar(100);
    expect(screen.queryByText('Impreso')).not.toBeInTheDocument();
  });

  it('pasar a "loading" detiene su temporizador', () => {
    let id;
    act(() => { id = api.showToast('Enviando', 'info'); });
    avanzar(3000);
    act(() => { api.updateToast(id, 'Reintentando', 'loading'); });
    avanzar(60000);
    expect(screen.getByText('Reintentando')).toBeInTheDocument();
  });

  it('se cierran con su botón o con dismiss, y los más nuevos van al final', () => {
    let id;
    act(() => { api.showToast('Primero', 'error'); id = api.showToast('Segundo'); });
    const textos = screen.getAllByText(/Primero|Segundo/).map((n) => n.textContent);
    expect(textos).toEqual(['Primero', 'Segundo']);
    fireEvent.click(screen.getAllByRole('button', { name: 'Cerrar aviso' })[0]);
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    act(() => { api.dismiss(id); });
    expect(screen.queryByText('Segundo')).not.toBeInTheDocument();
    expect(api.toasts).toEqual([]);
  });
});
