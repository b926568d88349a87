import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import HostDialogos from './HostDialogos.jsx';
import { avisoSistema, confirmarAccion } from './confirmar.js';
import { reemplazarAlerta } from '../raiz/guardas.js';

function montar() {
  const debajo = vi.fn();
  window.addEventListener('keydown', debajo);
  const r = render(<HostDialogos />);
  return { ...r, debajo, quitar: () => window.removeEventListener('keydown', debajo) };
}

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('host de diálogos', () => {
  it('confirma con el botón y muestra título, mensaje y subtexto', async () => {
    const { quitar } = montar();
    let p;
    act(() => { p = confirmarAccion({ titulo: 'Anular venta', mensaje: 'Línea 1\nLínea 2', subtexto: 'No se puede deshacer', tipo: 'peligro', textoConfirmar: 'Anular' }); });
    const dialogo = screen.getByRole('dialog', { name: 'Anular venta' });
    expect(dialogo).toHaveTextContent('Línea 1');
    expect(dialogo).toHaveTextContent('No se puede deshacer');
    await userEvent.click(screen.getByRole('button', { name: 'Anular' }));
    await expect(p).resolves.toBe(true);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    quitar();
  });

  it.each([
    ['Enter', true],
    ['Escape', false],
  ])('%s responde %s y no llega a la pantalla de debajo', async (tecla, esperado) => {
    const { debajo, quitar } = montar();
    let p;
    act(() => { p = confirmarAccion('¿Continuar?'); });
    expect(screen.getByRole('dialog', { name: 'Confirmar Acción' })).toBeInTheDocument();
    await userEvent.keyboard(`{${tecla}}`);
    await expect(p).resolves.toBe(esperado);
    expect(debajo).not.toHaveBeenCalled();
    // Once closed, keys reach the screen again.
    await userEvent.keyboard('{Enter}');
    expect(debajo).toHaveBeenCalledTimes(1);
    quitar();
  });

  it('el fondo oscuro y la cruz de cierre cancelan; un clic dentro no', async () => {
    const { quitar } = montar();
    let p;
    act(() => { p = confirmarAccion('Primero'); });
    await userEvent.click(screen.getByText('Primero'));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('fondo-dialogo'));
    await expect(p).resolves.toBe(false);

    act(() => { p = confirmarAccion('Segundo'); });
    await userEvent.click(screen.getByRole('button', { name: 'Cerrar (Esc)' }));
    await expect(p).resolves.toBe(false);
    quitar();
  });

  it('una solicitud nueva reemplaza a la mostrada, que nunca recibe respuesta', async () => {
    const { quitar } = montar();
    const primera = vi.fn();
    act(() => { confirmarAccion('Primera').then(primera); });
    let segunda;
    act(() => { segunda = confirmarAccion({ mensaje: 'Segunda', textoCancelar: 'No' }); });
    expect(screen.queryByText('Primera')).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'No' }));
    await expect(segunda).resolves.toBe(false);
    expect(primera).not.toHaveBeenCalled();
    quitar();
  });

  it('el aviso tiene un solo botón "Entendido" que recibe el foco a los 50 ms', async () => {
    vi.useFakeTimers();
    const { quitar } = montar();
    act(() => { avisoSistema('Sin papel en la impresora'); });
    const aviso = screen.getByRole('alertdialog', { name: 'Atención' });
    const entendido = screen.getByRole('button', { name: 'Entendido' });
    expect(screen.queryByRole('button', { name: 'Cancelar' })).not.toBeInTheDocument();
    expect(aviso).toContainElement(entendido);
    expect(entendido).not.toHaveFocus();
    act(() => { vi.advanceTimersByTime(50); });
    expect(entendido).toHaveFocus();
    quitar();
  });

  it('la alerta del navegador se muestra como "Aviso del Sistema"', () => {
    const { quitar } = montar();
    const win = {};
    reemplazarAlerta(avisoSistema, win);
    act(() => { win.alert('Caja cerrada'); });
    expect(screen.getByRole('alertdialog', { name: 'Aviso del Sistema' })).toHaveTextContent('Caja cerrada');
    act(() => { win.alert(); });
    expect(screen.getByRole('alertdialog', { name: 'Aviso del Sistema' })).toBeInTheDocument();
    quitar();
  });
});
