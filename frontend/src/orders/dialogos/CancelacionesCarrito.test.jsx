import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import { useVenta } from '../../pos/venta/useVenta.js';
import PanelCarrito from '../../pos/venta/PanelCarrito.jsx';
import orders from '../index.js';
import CancelacionesCarrito from './CancelacionesCarrito.jsx';

const pizza = (cantidad, enviada = true) => ({
  id: 'l1', producto_id: 'pizza', nombre: 'Pizza', precio_unitario: 12.5, cantidad, impreso_cocina: enviada, ronda: enviada ? 1 : 0, comentario: 'Sin cebolla',
});

let be;
let toasts;
let venta;

// The cart panel with the account's dialog mounted as the main screen does.
function Mostrador({ estado }) {
  const v = useVenta({ puente: {}, leerAjustes: vi.fn(), mostrarAviso: vi.fn(), showToast: vi.fn() });
  venta = v;
  const [dialogo, setDialogo] = useState(null);
  const [inicio] = useState(() => { v.actualizar((s) => ({ ...s, cargando: false, tasaOficial: 40, ...estado })); return true; });
  return inicio && (
    <>
      <PanelCarrito venta={v} rubro="restaurante" cajero={{ nombre: 'Marta' }} abrirDialogo={setDialogo} abrirDescuento={() => {}} />
      <CancelacionesCarrito abierto={dialogo === 'cancelarLinea'} onCerrar={() => setDialogo(null)} venta={v} cajero={{ nombre: 'Marta' }} rubro="restaurante"
        showToast={(...t) => toasts.push(t)} />
    </>
  );
}

function montar(estado) {
  window.tarvo = { App: be };
  render(<ProveedorPuente operaciones={orders.operaciones}><Mostrador estado={estado} /></ProveedorPuente>);
}

const dialogo = () => within(screen.getByRole('dialog', { name: 'Cancelar Producto' }));
const lineas = () => within(screen.getByRole('list', { name: 'Líneas del carrito' }));
const razon = () => dialogo().getByPlaceholderText('Escribe la razón detallada de la cancelación...');

beforeEach(() => {
  toasts = [];
  be = { CancelarItemComanda: vi.fn(async () => {}), ImprimirComandaCancelacion: vi.fn(async () => {}) };
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => { cleanup(); delete window.tarvo; vi.restoreAllMocks(); });

describe('cancelar una línea enviada', () => {
  it('de 3: empieza en 3, "-" para en 1, y confirmar 1 (con doble clic) deja 2 e imprime una línea de 1 con su razón', async () => {
    montar({ carrito: [pizza(3)], ordenId: 'ped-9', mesa: '4', clienteNombre: 'Ana', meseros: ['Ciro'], meseroId: 'Ciro' });
    await userEvent.click(lineas().getByRole('button', { name: 'Cancelar producto en comanda' }));
    const d = dialogo();
    expect(d.getByText('Pizza')).toBeInTheDocument();
    expect(d.getByText('Precio: $12,50 USD')).toBeInTheDocument();
    expect(d.getByText('Enviado')).toBeInTheDocument();
    expect(d.getByText('Cantidad a cancelar:')).toBeInTheDocument();
    expect(d.getByText('⚠️ Se imprimirá un ticket de cancelación en la estación de producción para no preparar este producto.')).toBeInTheDocument();
    expect(d.getByTestId('cantidad-cancelar')).toHaveTextContent('3');
    expect(d.getByRole('button', { name: '+' })).toBeDisabled();
    for (let i = 0; i < 3; i++) await userEvent.click(d.getByRole('button', { name: '-' }));
    expect(d.getByTestId('cantidad-cancelar')).toHaveTextContent('1');
    expect(d.getByRole('button', { name: '-' })).toBeDisabled();
    await userEvent.type(razon(), '  cliente se arrepintió  ');
    await userEvent.dblClick(d.getByRole('button', { name: 'Confirmar Cancelación' }));

    await waitFor(() => expect(toasts).toEqual([['"Pizza" (1x) cancelado en producción ✓', 'success']]));
    expect(screen.queryByRole('dialog', { name: 'Cancelar Producto' })).toBeNull();
    expect(venta.estado.carrito.map((l) => l.cantidad)).toEqual([2]);
    expect(be.CancelarItemComanda).toHaveBeenCalledTimes(1);
    expect(be.ImprimirComandaCancelacion).toHaveBeenCalledTimes(1);
    expect(be.CancelarItemComanda).toHaveBeenCalledWith('ped-9', 'l1', 'pizza', 'Pizza', 1, 'cliente se arrepintió', 'Marta');
    const [orden, lineasImpresas, nombreCuenta, mesero] = be.ImprimirComandaCancelacion.mock.calls[0];
    expect([orden, nombreCuenta, mesero]).toEqual(['ped-9', 'Mesa 4 - Ana', 'Ciro']);
    expect(lineasImpresas).toHaveLength(1);
    expect(lineasImpresas[0]).toMatchObject({ producto_id: 'pizza', cantidad: 1, comentario: 'CANCELADO: cliente se arrepintió' });
  });

  it('de 1: sin fila de cantidad; confirmar la quita. Sin cuenta imprime con "ORDEN", el cajero de mesero, y no cancela nada guardado', async () => {
    montar({ carrito: [pizza(1)] });
    await userEvent.click(lineas().getByRole('button', { name: 'Cancelar producto en comanda' }));
    expect(dialogo().queryByText('Cantidad a cancelar:')).toBeNull();
    await userEvent.type(razon(), 'error de pedido');
    await userEvent.click(dialogo().getByRole('button', { name: 'Confirmar Cancelación' }));
    await waitFor(() => expect(be.ImprimirComandaCancelacion).toHaveBeenCalled());
    expect(venta.estado.carrito).toEqual([]);
    expect(be.CancelarItemComanda).not.toHaveBeenCalled();
    const [orden, , nombreCuenta, mesero] = be.ImprimirComandaCancelacion.mock.calls[0];
    expect([orden, nombreCuenta, mesero]).toEqual(['ORDEN', 'Orden', 'Marta']);
  });

  it('la razón en blanco deja el botón deshabilitado, y "Volver" no toca el carrito', async () => {
    montar({ carrito: [pizza(2)], ordenId: 'ped-9' });
    await userEvent.click(lineas().getByRole('button', { name: 'Cancelar producto en comanda' }));
    const confirmar = dialogo().getByRole('button', { name: 'Confirmar Cancelación' });
    expect(confirmar).toBeDisabled();
    await userEvent.type(razon(), '   ');
    expect(confirmar).toBeDisabled();
    await userEvent.click(dialogo().getByRole('button', { name: 'Volver' }));
    expect(screen.queryByRole('dialog', { name: 'Cancelar Producto' })).toBeNull();
    expect(venta.estado.carrito.map((l) => l.cantidad)).toEqual([2]);
    expect(be.CancelarItemComanda).not.toHaveBeenCalled();
  });

  it('los fallos de la cuenta y de la impresión sólo se registran: el carrito cambia y el aviso sale', async () => {
    be.CancelarItemComanda.mockRejectedValue(new Error('db caída'));
    be.ImprimirComandaCancelacion.mockRejectedValue(new Error('sin papel'));
    montar({ carrito: [pizza(1)], ordenId: 'ped-9' });
    await userEvent.click(lineas().getByRole('button', { name: 'Cancelar producto en comanda' }));
    await userEvent.type(razon(), 'frío');
    await userEvent.click(dialogo().getByRole('button', { name: 'Confirmar Cancelación' }));
    await waitFor(() => expect(toasts).toEqual([['"Pizza" (1x) cancelado en producción ✓', 'success']]));
    expect(venta.estado.carrito).toEqual([]);
    expect(console.error).toHaveBeenCalledTimes(2);
  });
});

describe('quitar una línea sin enviar', () => {
  it('con cuenta cargada sale del carrito, cancela con "Eliminado antes de imprimir" y no imprime', async () => {
    montar({ carrito: [pizza(2, false)], ordenId: 'ped-9' });
    await userEvent.click(lineas().getByRole('button', { name: 'Eliminar ítem' }));
    expect(venta.estado.carrito).toEqual([]);
    await waitFor(() => expect(be.CancelarItemComanda).toHaveBeenCalledWith('ped-9', 'l1', 'pizza', 'Pizza', 2, 'Eliminado antes de imprimir', 'Marta'));
    expect(be.CancelarItemComanda).toHaveBeenCalledTimes(1);
    expect(be.ImprimirComandaCancelacion).not.toHaveBeenCalled();
    expect(venta.estado.lineaQuitada).toBeNull();
  });

  it('sin cuenta sólo sale del carrito', async () => {
    montar({ carrito: [pizza(2, false)] });
    await userEvent.click(lineas().getByRole('button', { name: 'Eliminar ítem' }));
    expect(venta.estado.carrito).toEqual([]);
    await waitFor(() => expect(venta.estado.lineaQuitada).toBeNull());
    await act(async () => {});
    expect(be.CancelarItemComanda).not.toHaveBeenCalled();
  });
});
