import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import pos from '../index.js';
import DialogosVentaCerrada from './DialogosVentaCerrada.jsx';

const VENTA = { id: 'v-0001', nombre_eventual: 'Rosa', total: 10, propina: 0, metodos_pago: ['Zelle'] };
let App;

beforeEach(() => {
  App = {
    ObtenerDetallesPedido: vi.fn(async () => [{ producto_id: 'P1', nombre: 'Arepa', cantidad: 2, precio_unitario: 5 }]),
    ObtenerPagosPedido: vi.fn(async () => [{ id: 'p1', tipo: 'Zelle', monto: 10 }]),
    ObtenerDetallesNube: vi.fn(async () => []),
    ActualizarPagosVentaCompleto: vi.fn(async () => null),
  };
  window.tarvo = { App };
});
afterEach(() => { cleanup(); delete window.tarvo; });

const montar = (props) => render(
  <ProveedorPuente operaciones={pos.operaciones}>
    <DialogosVentaCerrada metodos={['Zelle', 'Efectivo USD']} onCerrar={vi.fn()} {...props} />
  </ProveedorPuente>,
);

describe('DialogosVentaCerrada', () => {
  it('el detalle carga líneas y pagos, y lleva a la corrección que al guardar avisa', async () => {
    const onGuardado = vi.fn();
    const onCerrar = vi.fn();
    montar({ peticion: { tipo: 'detalle', venta: VENTA }, onGuardado, onCerrar });
    expect(await screen.findByText('Arepa')).toBeInTheDocument();
    expect(await screen.findByText('$10,00 USD')).toBeInTheDocument();
    expect(App.ObtenerPagosPedido).toHaveBeenCalledWith('v-0001');
    await userEvent.click(screen.getByRole('button', { name: 'Editar Métodos / Montos' }));
    expect(screen.getByLabelText('Monto 1')).toHaveValue(10);
    await userEvent.click(screen.getByRole('button', { name: 'Guardar Cambios' }));
    await waitFor(() => expect(onGuardado).toHaveBeenCalledWith({ pagos: [{ id: 'p1', tipo: 'Zelle', monto: 10 }], propina: 0 }));
    expect(onCerrar).toHaveBeenCalled();
  });

  it('el editor abre con los pagos dados, sin leer nada', () => {
    montar({ peticion: { tipo: 'pagos', venta: VENTA, pagos: [{ id: 'a', tipo: 'Efectivo USD', monto: 4 }] } });
    expect(screen.getByLabelText('Monto 1')).toHaveValue(4);
    expect(App.ObtenerPagosPedido).not.toHaveBeenCalled();
    expect(screen.queryByText('Cerrar Detalle')).toBeNull();
  });
});
