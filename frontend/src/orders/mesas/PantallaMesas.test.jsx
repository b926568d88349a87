import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import PantallaMesas from './PantallaMesas.jsx';

const cuentaDe = (n) => ({ id: `o${n}`, nombre_eventual: `Mesa ${n}`, total: 10, fecha_creacion: new Date().toISOString(), estado_mesa: 'ABIERTA' });
const acciones = () => ({ recargarCuentas: vi.fn(), abrir: vi.fn(), liberar: vi.fn(), anular: vi.fn(), reimprimir: vi.fn() });

afterEach(cleanup);

describe('PantallaMesas', () => {
  it.each([
    ['restaurante', 'No hay mesas abiertas', 'Las comandas del mesero aparecerán aquí automáticamente.'],
    ['general', 'No hay ventas guardadas', 'Las órdenes pendientes y ventas guardadas aparecerán aquí para cobrarlas.'],
  ])('%s with no accounts shows its empty state', (rubro, titulo, texto) => {
    render(<PantallaMesas rubro={rubro} cuentasAbiertas={[]} cuenta={acciones()} />);
    expect(screen.getByText(titulo)).toBeInTheDocument();
    expect(screen.getByText(texto)).toBeInTheDocument();
  });

  it.each([
    ['restaurante', 1, '1 mesa abierta'],
    ['restaurante', 3, '3 mesas abiertas'],
    ['general', 1, '1 cuenta guardada'],
    ['general', 2, '2 cuentas guardadas'],
    ['restaurante', 0, '0 mesas abiertas'],
  ])('%s with %i: "%s"', (rubro, n, encabezado) => {
    render(<PantallaMesas rubro={rubro} cuentasAbiertas={Array.from({ length: n }, (_, i) => cuentaDe(i + 1))} cuenta={acciones()} />);
    expect(screen.getByRole('heading', { name: encabezado })).toBeInTheDocument();
  });

  it('loads on entering, and each button acts on its card without opening it', async () => {
    const cuenta = acciones();
    const onVerDetalle = vi.fn();
    const pagada = { ...cuentaDe(4), estado_mesa: 'PAGADA_EN_MESA', total_pagado: 10, saldo_pendiente: 0 };
    render(<PantallaMesas rubro="restaurante" cuentasAbiertas={[pagada, { ...cuentaDe(5), nombre_eventual: '' }]} cuenta={cuenta} onVerDetalle={onVerDetalle} />);
    expect(cuenta.recargarCuentas).toHaveBeenCalledTimes(1);
    expect(screen.queryByText(/pend\./)).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Mesa Sin Nombre' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: /Ver detalles de pago/ }));
    expect(onVerDetalle).toHaveBeenCalledWith(pagada);
    await userEvent.click(screen.getByRole('button', { name: /Liberar Mesa Pagada/ }));
    expect(cuenta.liberar).toHaveBeenCalledWith(pagada);
    await userEvent.click(screen.getAllByRole('button', { name: 'Anular mesa' })[0]);
    expect(cuenta.anular).toHaveBeenCalledWith(pagada);
    expect(cuenta.abrir).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('button', { name: 'Mesa 4' }));
    expect(cuenta.abrir).toHaveBeenCalledWith(pagada);
  });
});
