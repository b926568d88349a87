// The switch at both sizes: named by its label, it says whether it is on and
// asks for the other state; disabled, it asks nothing.
import { describe, expect, it, vi } from 'vitest';
import { fireEvent, render, screen } from '@testing-library/react';
import Interruptor from './Interruptor.jsx';

describe('Interruptor', () => {
  it.each([['normal'], ['compacto']])('%s: su etiqueta lo nombra y cambia al estado contrario', (tamano) => {
    const onCambio = vi.fn();
    render(<Interruptor etiqueta="Activa" activo onCambio={onCambio} tamano={tamano} />);
    const s = screen.getByRole('switch', { name: 'Activa' });
    expect(s).toBeChecked();
    // A finger's target: 44 px high whatever the track.
    expect(s).toHaveClass('h-11');
    fireEvent.click(s);
    expect(onCambio).toHaveBeenCalledWith(false);
  });

  it('deshabilitado no pide cambio', () => {
    const onCambio = vi.fn();
    render(<Interruptor etiqueta="Logo" activo={false} onCambio={onCambio} disabled />);
    const s = screen.getByRole('switch', { name: 'Logo' });
    expect(s).not.toBeChecked();
    fireEvent.click(s);
    expect(onCambio).not.toHaveBeenCalled();
  });
});
