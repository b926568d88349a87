import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { useAtajosTeclado } from './atajos.js';

function Atajos({ acciones }) {
  useAtajosTeclado(acciones);
  return null;
}

afterEach(cleanup);

describe('enrutado de las teclas de función', () => {
  it.each([
    ['F1', 'guia', false],
    ['F2', 'descuento', true],
    ['F3', 'buscar', true],
    ['F6', 'cliente', true],
    ['F8', 'espera', true],
    ['F10', 'cobrar', true],
  ])('%s llama a %s (acción nativa anulada: %s)', (tecla, accion, anulada) => {
    const acciones = { guia: vi.fn(), descuento: vi.fn(), buscar: vi.fn(), cliente: vi.fn(), espera: vi.fn(), cobrar: vi.fn() };
    render(<Atajos acciones={acciones} />);
    const evento = new KeyboardEvent('keydown', { key: tecla, cancelable: true });
    window.dispatchEvent(evento);
    expect(acciones[accion]).toHaveBeenCalledTimes(1);
    const otras = Object.entries(acciones).filter(([n]) => n !== accion);
    otras.forEach(([, fn]) => expect(fn).not.toHaveBeenCalled());
    expect(evento.defaultPrevented).toBe(anulada);
  });

  it('otras teclas no hacen nada y una acción ausente no rompe', () => {
    const buscar = vi.fn();
    render(<Atajos acciones={{ buscar }} />);
    const f5 = new KeyboardEvent('keydown', { key: 'F5', cancelable: true });
    window.dispatchEvent(f5);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F6', cancelable: true }));
    expect(f5.defaultPrevented).toBe(false);
    expect(buscar).not.toHaveBeenCalled();
  });
});
