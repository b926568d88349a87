import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import BannerBorrador from './BannerBorrador.jsx';

describe('aviso del borrador protegido', () => {
  it.each([
    ['confirmado, limpia', true, 1],
    ['cancelado, no toca nada', false, 0],
  ])('%s', async (_, respuesta, limpiezas) => {
    const confirmar = vi.fn(async () => respuesta);
    const onLimpiar = vi.fn();
    render(<BannerBorrador vivas={3} onLimpiar={onLimpiar} confirmar={confirmar} />);
    expect(screen.getByText(/^3 transacción\(es\) respaldadas en SQLite y en la nube\./)).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Limpiar Borrador' }));
    expect(confirmar).toHaveBeenCalledWith(expect.objectContaining({ titulo: 'Borrar Borrador de Arqueo', textoConfirmar: 'Borrar Borrador', tipo: 'peligro' }));
    expect(onLimpiar).toHaveBeenCalledTimes(limpiezas);
  });
});

describe('aviso del borrador con la nube fuera de alcance', () => {
  it('no dice que las filas están en la nube', () => {
    render(<BannerBorrador vivas={2} onLimpiar={() => {}} enNube={false} />);
    expect(screen.getByText('2 transacción(es) respaldadas en SQLite. Se guardarán en la nube cuando vuelva la conexión.')).toBeInTheDocument();
    expect(screen.queryByText(/y en la nube/)).not.toBeInTheDocument();
  });
});
