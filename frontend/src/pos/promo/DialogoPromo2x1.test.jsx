import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import DialogoPromo2x1 from './DialogoPromo2x1.jsx';
import DialogosVenta from '../venta/DialogosVenta.jsx';
import { useVenta } from '../venta/useVenta.js';

const catalogo = [
  { producto_id: 'dai', nombre: 'Daiquiri', precio_venta: 6.5 },
  { producto_id: 'mar', nombre: 'Margarita Blue', precio_venta: 8 },
  { producto_id: 'mic', nombre: 'Michelada', precio_venta: 5 },
  { producto_id: 'pina', nombre: 'Piña Colada Grande', precio_venta: 9 },
  { producto_id: 'promo', nombre: 'Promo Cócteles 2x1', precio_venta: 7 },
  { producto_id: 'cerveza', nombre: 'Cerveza', precio_venta: 2 },
];

afterEach(cleanup);

const dialogo = () => within(screen.getByRole('dialog', { name: /Promo Cócteles 2x1/ }));
const tarjeta = (nombre) => dialogo().getByRole('button', { name: new RegExp(`^${nombre}`) });

describe('Promo Cócteles 2x1', () => {
  it('ofrece sólo los cócteles, pide 2 y muestra precio, ahorro y Bs', async () => {
    const onConfirmar = vi.fn();
    const onCerrar = vi.fn();
    render(<DialogoPromo2x1 abierto catalogo={catalogo} tasa={40} onCerrar={onCerrar} onConfirmar={onConfirmar} />);
    const d = dialogo();
    expect(d.getByText('PAGA 1 LLEVA 2')).toBeInTheDocument();
    expect(d.getByText('Escoge 2 cócteles de la barra. Se cobrará únicamente el de mayor precio.')).toBeInTheDocument();
    expect(within(d.getByRole('list', { name: 'Cócteles' })).getAllByRole('listitem').map((li) => li.querySelector('span').textContent))
      .toEqual(['Daiquiri', 'Margarita Blue', 'Michelada']);
    expect(d.getByText(/Selecciona 2 más para activar el 2x1/)).toBeInTheDocument();
    expect(d.getByRole('button', { name: 'Selecciona 2 Cócteles (0/2)' })).toBeDisabled();
    expect(d.getByText('Precio ind: $6,50 / Bs 260,00')).toBeInTheDocument();

    await userEvent.click(tarjeta('Daiquiri'));
    expect(d.getByRole('button', { name: 'Selecciona 2 Cócteles (1/2)' })).toBeDisabled();
    await userEvent.click(d.getByRole('button', { name: 'Sumar Margarita Blue' }));
    expect(d.getByText('Total a pagar: $8,00')).toBeInTheDocument();
    expect(d.getByText('¡Ahorras $6,50!')).toBeInTheDocument();
    expect(d.getByText('(Bs 260,00)')).toBeInTheDocument();
    expect(d.getAllByTestId('ranura-promo').map((r) => r.textContent)).toEqual(['Daiquiri', 'Margarita Blue']);

    // A third tap changes nothing.
    expect(tarjeta('Michelada')).toBeDisabled();
    await userEvent.click(d.getByRole('button', { name: 'Sumar Daiquiri' }));
    expect(d.getAllByTestId('unidades-coctel').map((x) => x.textContent)).toEqual(['1', '1']);

    await userEvent.click(d.getByRole('button', { name: 'Confirmar Promo 2x1 ($8,00 / Bs 320,00)' }));
    expect(onConfirmar).toHaveBeenCalledWith({
      producto_id: 'promo',
      nombre: 'Promo Cócteles 2x1 (1x Daiquiri + 1x Margarita Blue)',
      precio_unitario: 8,
      notas_preparacion: ['1x Daiquiri', '1x Margarita Blue'],
      comentario: '1x Daiquiri\n1x Margarita Blue',
    });
    expect(onCerrar).toHaveBeenCalled();
  });

  it('el mismo dos veces, quitar una unidad y buscar; sin tasa no hay Bs', async () => {
    const onConfirmar = vi.fn();
    render(<DialogoPromo2x1 abierto catalogo={catalogo.filter((p) => p.producto_id !== 'promo')} tasa={0} onCerrar={() => {}} onConfirmar={onConfirmar} />);
    const d = dialogo();
    expect(d.queryByText(/Bs\./)).not.toBeInTheDocument();
    await userEvent.type(d.getByPlaceholderText('Buscar cóctel (Mojito, Piña Colada, Margarita...)...'), 'MICHE');
    expect(d.getAllByRole('listitem')).toHaveLength(1);
    await userEvent.click(tarjeta('Michelada'));
    await userEvent.click(tarjeta('Michelada'));
    expect(d.queryByText(/¡Ahorras/)).toHaveTextContent('¡Ahorras $5,00!');
    await userEvent.click(d.getByRole('button', { name: 'Quitar Michelada' }));
    expect(d.getByRole('button', { name: 'Selecciona 2 Cócteles (1/2)' })).toBeDisabled();
    await userEvent.click(d.getByRole('button', { name: 'Sumar Michelada' }));
    await userEvent.click(d.getByRole('button', { name: 'Confirmar Promo 2x1 ($5,00)' }));
    const linea = onConfirmar.mock.calls[0][0];
    expect(linea).toMatchObject({ nombre: 'Promo Cócteles 2x1 (2x Michelada)', precio_unitario: 5, notas_preparacion: ['2x Michelada'] });
    expect(linea.producto_id).toMatch(/^promo-2x1-\d+$/);
  });

  it('agregar el producto de promoción lo abre y confirmar deja una línea con el aviso', async () => {
    const mostrarAviso = vi.fn();
    let venta;
    function Mostrador() {
      venta = useVenta({ puente: {}, leerAjustes: vi.fn(), mostrarAviso, showToast: vi.fn() });
      const [listo] = useState(() => { venta.actualizar((s) => ({ ...s, cargando: false, catalogo, tasaOficial: 40 })); return true; });
      return listo && <DialogosVenta venta={venta} />;
    }
    render(<Mostrador />);
    act(() => { venta.acciones.agregar(catalogo[4]); });
    await userEvent.click(tarjeta('Michelada'));
    await userEvent.click(tarjeta('Daiquiri'));
    await userEvent.click(dialogo().getByRole('button', { name: /^Confirmar Promo 2x1/ }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(venta.estado.carrito).toEqual([expect.objectContaining({
      producto_id: 'promo', nombre: 'Promo Cócteles 2x1 (1x Michelada + 1x Daiquiri)', precio_unitario: 6.5, cantidad: 1, es_promo: true,
      notas: ['1x Michelada', '1x Daiquiri'], comentario: '1x Michelada\n1x Daiquiri',
    })]);
    expect(mostrarAviso).toHaveBeenCalledWith(true, 'Promo 2x1 Cócteles agregada a la orden');
  });
});
