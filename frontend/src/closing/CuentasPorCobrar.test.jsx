import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProveedorAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import CuentasPorCobrar from './CuentasPorCobrar.jsx';

const puente = {
  GetConfig: vi.fn(),
  ObtenerMetodosPago: vi.fn(),
  ObtenerClientesConDeudaSede: vi.fn(),
  ObtenerDetalleDeudaClienteSede: vi.fn(),
  ObtenerDeudasLocalesCliente: vi.fn(),
  RegistrarPagoDeuda: vi.fn(),
  RegistrarAbonoGlobalSede: vi.fn(),
};
vi.mock('../core/puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente }));

const ana = { cliente_id: 'cli-ana', nombre_cliente: 'Ana Díaz', rif_cedula: 'V-1', telefono: '', monto_adeudado: 10, total_facturas: 1 };
const luis = { cliente_id: 'LOCAL_LUIS', nombre_cliente: 'Luis', rif_cedula: '', telefono: '', monto_adeudado: 4, total_facturas: 1 };
const deudaAna = {
  id: 'd-ana', pedido_id: 'p-ana-123456', numero_documento: 'F-1', numero_orden: '7', nombre_eventual: 'Ana Díaz',
  monto_adeudado: 10, total_original: 12, fecha_venta: '2026-12-08T12:30:00-04:00', origen: 'nube',
  productos_detalle: [{ cantidad: 2, producto: 'Café con leche' }],
};
const deudaLuis = {
  id: 'd-luis', pedido_id: 'c75f16cc-bd8e-4f1a-9d2c-5e6f7a8b9c0d', numero_documento: 'c75f16cc', nombre_eventual: 'Luis', monto_adeudado: 4,
  total_original: 0, fecha_venta: '', origen: 'local', productos_detalle: null,
};

function montar() {
  return render(<ProveedorAjustes><CuentasPorCobrar /></ProveedorAjustes>);
}

async function abrirCobro(user) {
  await user.click(await screen.findByRole('button', { name: 'Cobrar' }));
  return screen.findByRole('dialog');
}

beforeEach(() => {
  window.tarvo = { App: {} };
  puente.GetConfig.mockResolvedValue({ tasa_bcv_nube: 38, puntos_ajuste: 2 });
  puente.ObtenerMetodosPago.mockResolvedValue(['Crédito', 'Zelle', 'cortesia', 'Pago Móvil']);
  puente.ObtenerClientesConDeudaSede.mockResolvedValue([ana, luis]);
  puente.ObtenerDetalleDeudaClienteSede.mockImplementation(async (clave) => (clave === 'cli-ana' ? [deudaAna] : [deudaLuis]));
  puente.ObtenerDeudasLocalesCliente.mockImplementation(async (clave) => (clave === 'cli-ana' ? [] : [deudaLuis]));
  puente.RegistrarPagoDeuda.mockResolvedValue({ ok: true, monto_abonado: 5, nuevo_saldo: 5, sincronizado_nube: false });
  puente.RegistrarAbonoGlobalSede.mockResolvedValue({ ok: true, monto_abonado: 10, nuevo_saldo: 0, facturas_afectadas: 1 });
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

describe('CuentasPorCobrar', () => {
  it('muestra los deudores, elige el primero y sus facturas con productos', async () => {
    montar();
    const tabla = await screen.findByRole('table');
    expect(within(tabla).getByText('F-1')).toBeTruthy();
    expect(within(tabla).getByText('Nube')).toBeTruthy();
    expect(within(tabla).getByText('Orden: #7')).toBeTruthy();
    expect(within(tabla).getByText('2x Café con leche')).toBeTruthy();
    expect(within(tabla).getByText('08/12/2026')).toBeTruthy();
    expect(puente.ObtenerDetalleDeudaClienteSede).toHaveBeenCalledWith('cli-ana', 'Ana Díaz');
    expect(screen.getByText('Clientes con Deuda (2)')).toBeTruthy();
  });

  it('encuentra una factura por un producto escrito sin acentos y la deuda local sin desglose', async () => {
    const user = userEvent.setup();
    montar();
    await screen.findByRole('table');
    await user.type(screen.getByLabelText('Filtrar facturas'), 'cafe CON');
    expect(screen.getByText('F-1')).toBeTruthy();
    await user.clear(screen.getByLabelText('Filtrar facturas'));
    await user.type(screen.getByLabelText('Filtrar facturas'), 'nada');
    expect(screen.getByText('No hay facturas que coincidan con el filtro.')).toBeTruthy();
    await user.click(screen.getByRole('button', { name: /LUIS/i }));
    await user.clear(screen.getByLabelText('Filtrar facturas'));
    expect(await screen.findByText('Sin desglose de productos')).toBeTruthy();
    // A till's sale by the number its receipt prints, not its raw id.
    expect(screen.getByText('C75F16CC')).toBeTruthy();
    expect(screen.getByText('POS')).toBeTruthy();
    expect(screen.getByText('—')).toBeTruthy();
  });

  it('calcula en bolívares a tasa 40: lo aplicado, lo que resta y el vuelto', async () => {
    const user = userEvent.setup();
    montar();
    const dialogo = await abrirCobro(user);
    await user.click(within(dialogo).getByRole('button', { name: 'Monto en Bs' }));
    const monto = within(dialogo).getByLabelText('Monto a Cobrar (Bs)');
    expect(monto.value).toBe('400.00');
    await user.clear(monto);
    await user.type(monto, '200');
    expect(within(dialogo).getByText(/Restará: 5,00/)).toBeTruthy();
    expect(within(dialogo).getByRole('button', { name: 'Abonar $5,00' })).toBeTruthy();
    await user.clear(monto);
    await user.type(monto, '500');
    expect(within(dialogo).getByText(/Vuelto: \$2,50/)).toBeTruthy();
    expect(within(dialogo).getAllByRole('button', { name: 'Saldar 100%' })).toHaveLength(2);
    await user.clear(monto);
    await user.type(monto, 'abc');
    const botones = within(dialogo).getAllByRole('button');
    expect(botones[botones.length - 1].disabled).toBe(true);
  });

  it('ofrece los métodos sin crédito ni cortesía, y los cinco de siempre cuando no queda ninguno', async () => {
    const user = userEvent.setup();
    const { unmount } = montar();
    let dialogo = await abrirCobro(user);
    expect(within(dialogo).getAllByRole('option').map((o) => o.textContent)).toEqual(['Zelle', 'Pago Móvil']);
    unmount();
    puente.ObtenerMetodosPago.mockResolvedValue(['Crédito', 'CORTESÍA']);
    montar();
    dialogo = await abrirCobro(user);
    expect(within(dialogo).getAllByRole('option').map((o) => o.textContent))
      .toEqual(['Efectivo USD', 'Efectivo Bs', 'Pago Móvil', 'Punto de Venta', 'Zelle']);
  });

  it('las deudas de esta caja se ven enseguida y las de la nube llegan después', async () => {
    const local = { ...deudaAna, id: 'd-ana-local', numero_documento: 'L-9', origen: 'local', productos_detalle: null };
    let soltar;
    puente.ObtenerDeudasLocalesCliente.mockResolvedValue([local]);
    puente.ObtenerDetalleDeudaClienteSede.mockImplementation(() => new Promise((r) => { soltar = () => r([deudaAna]); }));
    montar();
    const tabla = await screen.findByRole('table');
    expect(within(tabla).getByText('L-9')).toBeTruthy();
    expect(puente.ObtenerDeudasLocalesCliente).toHaveBeenCalledWith('cli-ana');
    soltar();
    expect(await within(screen.getByRole('table')).findByText('F-1')).toBeTruthy();
    expect(within(screen.getByRole('table')).queryByText('L-9')).toBeNull();
  });

  it('un doble clic paga una vez, el aviso y el saldo nuevo llegan sin esperar la recarga y el deudor sigue elegido', async () => {
    const user = userEvent.setup();
    let soltar;
    puente.RegistrarPagoDeuda.mockImplementation(() => new Promise((r) => { soltar = r; }));
    montar();
    const dialogo = await abrirCobro(user);
    const monto = within(dialogo).getByLabelText('Monto a Cobrar (USD)');
    await user.clear(monto);
    await user.type(monto, '5.004');
    const confirmar = within(dialogo).getByRole('button', { name: 'Abonar $5,00' });
    await user.dblClick(confirmar);
    expect(puente.RegistrarPagoDeuda).toHaveBeenCalledTimes(1);
    expect(puente.RegistrarPagoDeuda).toHaveBeenCalledWith('d-ana', 5, 'Zelle', '', true);
    expect(within(dialogo).getByRole('button', { name: 'Procesando...' }).disabled).toBe(true);
    // The reload's detail waits on a slow cloud.
    let recargada;
    puente.ObtenerDetalleDeudaClienteSede.mockImplementation(() => new Promise((r) => { recargada = () => r([{ ...deudaAna, monto_adeudado: 5 }]); }));
    soltar({ ok: true, monto_abonado: 5, nuevo_saldo: 5, sincronizado_nube: false });
    expect(await screen.findByText('Abono de $5,00 USD aplicado. Resta en factura: $5,00 USD (Encolado local ✓)')).toBeTruthy();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    const tabla = screen.getByRole('table');
    expect(within(tabla).getAllByText('$5,00')).toHaveLength(1);
    await waitFor(() => expect(puente.ObtenerDetalleDeudaClienteSede).toHaveBeenLastCalledWith('cli-ana', 'Ana Díaz'));
    expect(puente.ObtenerClientesConDeudaSede).toHaveBeenCalledTimes(2);
    recargada();
    await waitFor(() => expect(within(screen.getByRole('table')).getByText('F-1')).toBeTruthy());
  });

  it('un abono en bolívares va por su valor exacto en dólares, sin perder céntimos', async () => {
    const user = userEvent.setup();
    puente.GetConfig.mockResolvedValue({ tasa_bcv_nube: 52.35, puntos_ajuste: 0 });
    montar();
    const dialogo = await abrirCobro(user);
    await user.click(within(dialogo).getByRole('button', { name: 'Monto en Bs' }));
    const monto = within(dialogo).getByLabelText('Monto a Cobrar (Bs)');
    await user.clear(monto);
    await user.type(monto, '100');
    await user.click(within(dialogo).getByRole('button', { name: 'Abonar $1,91' }));
    await waitFor(() => expect(puente.RegistrarPagoDeuda).toHaveBeenCalledTimes(1));
    const enviado = puente.RegistrarPagoDeuda.mock.calls[0][1];
    expect(enviado * 52.35).toBeCloseTo(100, 9);
  });

  it('la factura saldada, el abono global y el deudor que ya no debe', async () => {
    const user = userEvent.setup();
    puente.RegistrarPagoDeuda.mockResolvedValue({ ok: true, monto_abonado: 10, nuevo_saldo: 0, sincronizado_nube: true });
    montar();
    let dialogo = await abrirCobro(user);
    await user.click(within(dialogo).getAllByRole('button', { name: 'Saldar 100%' })[0]);
    puente.ObtenerClientesConDeudaSede.mockResolvedValue([luis]);
    await user.click(within(dialogo).getAllByRole('button', { name: 'Saldar 100%' }).at(-1));
    expect(await screen.findByText('Factura saldada por $10,00 USD (Zelle) (Sincronizado en Nube ✓)')).toBeTruthy();
    // Ana owes nothing now: the first debtor is shown.
    expect(puente.ObtenerDetalleDeudaClienteSede).toHaveBeenLastCalledWith('LOCAL_LUIS', 'Luis');

    puente.RegistrarAbonoGlobalSede.mockResolvedValue({ ok: true, monto_abonado: 3, nuevo_saldo: 1, facturas_afectadas: 2 });
    await user.click(await screen.findByRole('button', { name: 'Abono Global Cliente' }));
    dialogo = await screen.findByRole('dialog');
    expect(within(dialogo).getByText('Abono Global al Cliente')).toBeTruthy();
    await user.clear(within(dialogo).getByLabelText('Monto a Cobrar (USD)'));
    await user.type(within(dialogo).getByLabelText('Monto a Cobrar (USD)'), '3');
    await user.click(within(dialogo).getByRole('button', { name: 'Abonar $3,00' }));
    expect(await screen.findByText('Abono global de $3,00 USD aplicado a 2 factura(s) de Luis. Saldo restante: $1,00 USD.')).toBeTruthy();
    expect(puente.RegistrarAbonoGlobalSede).toHaveBeenCalledWith('LOCAL_LUIS', 'Luis', 3, 'Zelle', '', true);
  });

  it('un pago rechazado y una lista que falla muestran el aviso rojo con el mensaje', async () => {
    const user = userEvent.setup();
    puente.RegistrarPagoDeuda.mockRejectedValue(new Error('esta deuda ya se encuentra saldada'));
    montar();
    const dialogo = await abrirCobro(user);
    await user.click(within(dialogo).getAllByRole('button', { name: 'Saldar 100%' }).at(-1));
    expect((await screen.findByRole('alert')).textContent).toContain('esta deuda ya se encuentra saldada');
    expect(puente.RegistrarPagoDeuda).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('dialog')).toBeTruthy();

    puente.ObtenerClientesConDeudaSede.mockRejectedValue(new Error('sin base de datos'));
    await user.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Cancelar' }));
    await user.click(screen.getByRole('button', { name: /Actualizar Nube/ }));
    await waitFor(() => expect(screen.getByRole('alert').textContent)
      .toContain('Error al consultar deudas de la sede: sin base de datos'));
  });

  it('sin deudores pide elegir un cliente y no ofrece el abono global', async () => {
    const user = userEvent.setup();
    puente.ObtenerClientesConDeudaSede.mockResolvedValue([]);
    montar();
    expect(await screen.findByText('No se encontraron clientes con deuda en esta sede.')).toBeTruthy();
    expect(screen.getByText('Selecciona un cliente para ver y cobrar sus facturas pendientes.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Abono Global Cliente' })).toBeNull();
    await user.click(screen.getByRole('button', { name: /Actualizar Nube/ }));
    expect(await screen.findByText('Deudas de la sede actualizadas desde la nube (0 clientes con saldo pendiente).')).toBeTruthy();
  });
});
