// The tables view and the open-account actions of the counter, on the
// assembled main screen with a fake back end.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import PantallaPrincipal from './PantallaPrincipal.jsx';
import HostDialogos from '../core/dialogos/HostDialogos.jsx';
import DialogoPinGerente from '../core/aprobacion/DialogoPinGerente.jsx';
import { ProveedorAjustes } from '../core/ajustes/ProveedorAjustes.jsx';

const enlazado = {};
const oyentes = {};
const puente = {
  GetConfig: vi.fn(),
  SaveConfigApariencia: vi.fn(),
  CheckForUpdates: vi.fn(),
  SetModoReposo: vi.fn(),
  get isAvailable() { return true; },
  ObtenerCatalogo: vi.fn(),
  ObtenerListasPrecios: vi.fn(),
  ObtenerMetodosPago: vi.fn(),
  ObtenerCuentasAbiertas: vi.fn(),
  ObtenerDetallesPedido: vi.fn(),
  GuardarComandaAbierta: vi.fn(),
  GuardarComandaSinImprimir: vi.fn(),
  ImprimirPrecuenta: vi.fn(),
  ReimprimirComandaMesa: vi.fn(),
  LiberarMesaPagada: vi.fn(),
  AnularComanda: vi.fn(),
  BuscarClienteCedula: vi.fn(),
};
vi.mock('../core/puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente }));

const CAFE = { producto_id: 'p-cafe', nombre: 'Café Negro', precio_venta: 2 };
const hace = (min) => new Date(Date.now() - min * 60000).toISOString();
// Their ages count from each case's start, not from when the file loaded.
let MESA9;
let PAGADA;
const LINEA_ENVIADA = { id: 'd1', producto_id: 'p-cafe', nombre: 'Café Negro', cantidad: 2, precio_unitario: 2, descuento: 0, ronda: 1, impreso_cocina: true };

beforeEach(() => {
  MESA9 = {
    id: 'orden-9', nombre_eventual: 'Mesa 9', mesa_identificador: '9', mesero_nombre: 'Luisa', cliente_telefono: '0412-555',
    total: 4, propina: 0, fecha_creacion: hace(75), estado_mesa: 'ABIERTA', total_pagado: 0, saldo_pendiente: 4,
  };
  PAGADA = {
    id: 'orden-p', nombre_eventual: 'Mesa 3', total: 10, propina: 0, fecha_creacion: hace(200), estado_mesa: 'PAGADA_EN_MESA', total_pagado: 8, saldo_pendiente: 0,
  };
  window.tarvo = { App: enlazado, eventos: { on: (n, fn) => { oyentes[n] = fn; return () => delete oyentes[n]; } } };
  puente.GetConfig.mockResolvedValue({ tasa_bcv_nube: 40, puntos_ajuste: 0, sede_id: 'sede-1' });
  puente.CheckForUpdates.mockResolvedValue({ has_update: false });
  puente.SetModoReposo.mockResolvedValue(undefined);
  puente.ObtenerCatalogo.mockResolvedValue([CAFE]);
  puente.ObtenerListasPrecios.mockResolvedValue([]);
  puente.ObtenerMetodosPago.mockResolvedValue(['Efectivo']);
  puente.ObtenerCuentasAbiertas.mockResolvedValue([]);
  puente.ObtenerDetallesPedido.mockResolvedValue([LINEA_ENVIADA]);
  for (const op of ['GuardarComandaAbierta', 'GuardarComandaSinImprimir']) puente[op].mockResolvedValue('orden-nueva');
  puente.ImprimirPrecuenta.mockResolvedValue(undefined);
  puente.ReimprimirComandaMesa.mockResolvedValue(undefined);
  puente.LiberarMesaPagada.mockResolvedValue('orden-p');
  puente.AnularComanda.mockResolvedValue(undefined);
  puente.BuscarClienteCedula.mockResolvedValue(null);
  enlazado.VerificarPin = vi.fn().mockResolvedValue(true);
});
afterEach(() => {
  cleanup();
  // Values queued with *Once by a test that ended early must not reach the next.
  vi.resetAllMocks();
  localStorage.clear();
  delete window.tarvo;
});

const montar = () => render(<ProveedorAjustes><div id="App"><PantallaPrincipal /><HostDialogos /><DialogoPinGerente /></div></ProveedorAjustes>);
const agregarCafe = async () => userEvent.click(await screen.findByRole('button', { name: 'Café Negro' }));
const carrito = () => within(screen.getByRole('complementary', { name: 'Carrito' }));
const irAMesas = () => userEvent.click(screen.getByRole('button', { name: /^Mesas/ }));
const tarjeta = (nombre) => screen.findByRole('button', { name: nombre });
const aprobar = async (motivo) => {
  await userEvent.type(await screen.findByLabelText('PIN de gerente'), '1234');
  if (motivo) await userEvent.type(screen.getByPlaceholderText('Escribe la razón detallada de la anulación...'), motivo);
  await userEvent.click(screen.getByRole('button', { name: 'Aceptar' }));
};
const abrirMesa9 = async () => {
  puente.ObtenerCuentasAbiertas.mockResolvedValue([MESA9]);
  montar();
  await irAMesas();
  await userEvent.click(await tarjeta('Mesa 9'));
  await carrito().findByText('Orden Abierta');
};

describe('la vista de mesas', () => {
  it('shows each card with its marks, and loads on entering and on "mesas_actualizadas"', async () => {
    puente.ObtenerCuentasAbiertas.mockResolvedValue([MESA9, PAGADA]);
    montar();
    await irAMesas();
    expect(await screen.findByRole('heading', { name: '2 mesas abiertas' })).toBeInTheDocument();
    const nueve = within((await tarjeta('Mesa 9')).closest('li'));
    expect(nueve.getByText('1h 15m')).toBeInTheDocument();
    expect(nueve.getByText('4,00 USD')).toBeInTheDocument();
    expect(nueve.getByText('Luisa')).toBeInTheDocument();
    expect(nueve.getByText('0412-555')).toBeInTheDocument();
    expect(nueve.getByText('Abrir mesa')).toBeInTheDocument();
    expect(nueve.getByRole('button', { name: 'Mesa 9' })).toHaveAttribute('data-color', 'rojo');
    const pagada = within((await tarjeta('Mesa 3')).closest('li'));
    expect(pagada.getByText('Pagada en Mesa')).toBeInTheDocument();
    expect(pagada.getByText('+$2,00 pend.')).toBeInTheDocument();
    expect(pagada.getByRole('button', { name: 'Mesa 3' })).toHaveAttribute('data-color', 'verde');
    expect(pagada.getByTitle('Finalizar comanda y liberar mesa de la lista')).toBeInTheDocument();
    expect(pagada.getByTitle('Ver detalles y métodos de pago de esta mesa')).toBeInTheDocument();
    expect(pagada.getByRole('button', { name: 'Anular mesa' })).toBeInTheDocument();
    expect(pagada.getByRole('button', { name: 'Reimprimir Comanda Completa' })).toBeInTheDocument();

    puente.ObtenerCuentasAbiertas.mockResolvedValue([MESA9]);
    act(() => { oyentes.mesas_actualizadas(); });
    expect(await screen.findByRole('heading', { name: '1 mesa abierta' })).toBeInTheDocument();
    // A failed load keeps the list.
    vi.spyOn(console, 'error').mockImplementation(() => {});
    puente.ObtenerCuentasAbiertas.mockRejectedValue(new Error('db cerrada'));
    await userEvent.click(screen.getByRole('button', { name: 'Actualizar' }));
    await waitFor(() => expect(puente.ObtenerCuentasAbiertas).toHaveBeenCalledTimes(3));
    expect(screen.getByRole('heading', { name: '1 mesa abierta' })).toBeInTheDocument();
  });

  it('"error_impresion" shows its text as an error toast', async () => {
    montar();
    await agregarCafe();
    act(() => { oyentes.error_impresion('Impresora Cocina sin papel'); });
    expect(await screen.findByRole('alert')).toHaveTextContent('⚠️ Impresora Cocina sin papel');
  });

  it('general mode speaks of saved sales', async () => {
    localStorage.setItem('tarvo_pos_rubro', 'general');
    puente.ObtenerCuentasAbiertas.mockResolvedValue([{ ...MESA9, nombre_eventual: '' }]);
    montar();
    await userEvent.click(screen.getByRole('button', { name: /^Ventas Guardadas/ }));
    expect(await screen.findByRole('heading', { name: '1 cuenta guardada' })).toBeInTheDocument();
    const t = within((await tarjeta('Venta Guardada')).closest('li'));
    expect(t.getByText('Recuperar cuenta')).toBeInTheDocument();
    expect(t.getByRole('button', { name: 'Anular cuenta guardada' })).toBeInTheDocument();
    expect(t.getByRole('button', { name: 'Reimprimir Comanda de Despacho' })).toBeInTheDocument();
  });
});

describe('abrir una cuenta', () => {
  it('loads the lines into the cart with their rounds and the name split into the fields', async () => {
    await abrirMesa9();
    expect(puente.ObtenerDetallesPedido).toHaveBeenCalledWith('orden-9');
    expect(carrito().getByText('Ronda #1')).toBeInTheDocument();
    expect(carrito().getByText('Guardar Mesa')).toBeInTheDocument();
  });

  it('takes the document and phone from the name and looks the customer up by document', async () => {
    const nombre = 'Mesa 7 - Ana - CI/NIT: V-1 - Tel: 0412-1';
    puente.ObtenerCuentasAbiertas.mockResolvedValue([{ ...MESA9, nombre_eventual: nombre, cliente_telefono: '' }]);
    puente.BuscarClienteCedula.mockResolvedValue({ id: 'c9', nombre: 'Ana Pérez', telefono: '0414' });
    montar();
    await irAMesas();
    await userEvent.click(await tarjeta(nombre));
    await carrito().findByText('Orden Abierta');
    expect(puente.BuscarClienteCedula).toHaveBeenCalledWith('V-1');
    await waitFor(() => expect(carrito().getByRole('button', { name: 'Guardar Mesa' })).toBeEnabled());
    await userEvent.click(carrito().getByRole('button', { name: 'Guardar Mesa' }));
    await screen.findByText('Cambios de mesa guardados ✓');
    expect(puente.GuardarComandaSinImprimir.mock.calls[0].slice(3, 7)).toEqual(['c9', 'Mesa 7 - Ana', 'V-1', '0412-1']);
  });

  it('declining the confirmation keeps the new cart and opens nothing', async () => {
    puente.ObtenerCuentasAbiertas.mockResolvedValue([MESA9]);
    montar();
    await agregarCafe();
    await irAMesas();
    await userEvent.click(await tarjeta('Mesa 9'));
    const dialogo = within(await screen.findByRole('dialog', { name: 'Comanda sin guardar en el carrito' }));
    await userEvent.click(dialogo.getByRole('button', { name: 'Conservar Carrito' }));
    expect(puente.ObtenerDetallesPedido).not.toHaveBeenCalled();
    await userEvent.click(screen.getByRole('button', { name: /^Catálogo/ }));
    expect(carrito().getByText('Nueva Orden')).toBeInTheDocument();
  });

  it('saves the loaded account first; a failed save keeps the current cart', async () => {
    const otra = { ...MESA9, id: 'orden-2', nombre_eventual: 'Mesa 2' };
    await abrirMesa9();
    puente.ObtenerCuentasAbiertas.mockResolvedValue([MESA9, otra]);
    puente.GuardarComandaSinImprimir.mockRejectedValueOnce(new Error('disco lleno'));
    await irAMesas();
    await userEvent.click(await tarjeta('Mesa 2'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Error al guardar la cuenta actual: disco lleno');
    expect(puente.GuardarComandaSinImprimir.mock.calls[0][0]).toBe('orden-9');
    expect(puente.ObtenerDetallesPedido).toHaveBeenCalledTimes(1);

    await userEvent.click(await tarjeta('Mesa 2'));
    await waitFor(() => expect(puente.ObtenerDetallesPedido).toHaveBeenLastCalledWith('orden-2'));
    expect(puente.GuardarComandaSinImprimir).toHaveBeenCalledTimes(2);
  });
});

describe('guardar desde el carrito', () => {
  it('the kitchen button sends once with the common arguments, then shows the tables', async () => {
    let terminar;
    puente.GuardarComandaAbierta.mockImplementation(() => new Promise((r) => { terminar = r; }));
    montar();
    await agregarCafe();
    const boton = carrito().getByRole('button', { name: 'Comanda (Cocina)' });
    fireEvent.click(boton);
    fireEvent.click(boton);
    await waitFor(() => expect(boton).toBeDisabled());
    await act(async () => { terminar('orden-nueva'); });
    expect(await screen.findByText('Comanda enviada a Cocina ✓')).toBeInTheDocument();
    expect(puente.GuardarComandaAbierta).toHaveBeenCalledTimes(1);
    const args = puente.GuardarComandaAbierta.mock.calls[0];
    expect(args.slice(0, 8)).toEqual(['', 'sede-1', 'cajero-1', '', 'Orden', '', '', '']);
    expect(args[8]).toEqual([expect.objectContaining({ producto_id: 'p-cafe', cantidad: 1, descuento: 0 })]);
    expect(args.slice(9)).toEqual([2, 0]);
    expect(await screen.findByRole('heading', { name: '0 mesas abiertas' })).toBeInTheDocument();
  });

  it('the table and the typed waiter name the account that is sent', async () => {
    montar();
    await agregarCafe();
    await userEvent.type(carrito().getByPlaceholderText('Mesa (opc.)'), '9{Enter}');
    await userEvent.type(carrito().getByPlaceholderText('Nombre mesero(a)...'), 'Luisa');
    await userEvent.click(carrito().getByRole('button', { name: 'Comanda (Cocina)' }));
    await screen.findByText('Comanda enviada a Cocina ✓');
    const args = puente.GuardarComandaAbierta.mock.calls[0];
    expect([args[4], args[7]]).toEqual(['Mesa 9', 'Luisa']);
  });

  it.each([
    ['Comanda (Cocina)', 'GuardarComandaAbierta'],
    ['Sin Imprimir', 'GuardarComandaSinImprimir'],
  ])('a failed "%s" is an error toast and the cart stays', async (boton, op) => {
    puente[op].mockRejectedValue(new Error('sin conexión con la base'));
    montar();
    await agregarCafe();
    await userEvent.click(carrito().getByRole('button', { name: boton }));
    expect(await screen.findByRole('alert')).toHaveTextContent('sin conexión con la base');
    expect(carrito().getByText('Café Negro')).toBeInTheDocument();
    expect(carrito().getByRole('button', { name: boton })).toBeEnabled();
  });

  it('"Sin Imprimir" saves silently; a loaded account without new lines only saves its changes', async () => {
    montar();
    await agregarCafe();
    await userEvent.click(carrito().getByRole('button', { name: 'Sin Imprimir' }));
    expect(await screen.findByText('Cuenta guardada silenciosamente ✓')).toBeInTheDocument();
    cleanup();
    vi.clearAllMocks();
    await abrirMesa9();
    await userEvent.click(carrito().getByRole('button', { name: 'Guardar Mesa' }));
    expect(await screen.findByText('Cambios de mesa guardados ✓')).toBeInTheDocument();
    expect(puente.GuardarComandaSinImprimir.mock.calls[0][0]).toBe('orden-9');
    expect(puente.GuardarComandaAbierta).not.toHaveBeenCalled();
  });

  it('F8 on an empty cart calls nothing; with lines it parks the sale', async () => {
    montar();
    await screen.findByRole('button', { name: 'Café Negro' });
    fireEvent.keyDown(window, { key: 'F8' });
    expect(puente.GuardarComandaSinImprimir).not.toHaveBeenCalled();
    await agregarCafe();
    fireEvent.keyDown(window, { key: 'F8' });
    expect(await screen.findByText('Venta guardada en espera sin imprimir. ¡Nueva venta lista!')).toBeInTheDocument();
    expect(carrito().getByText('No hay artículos')).toBeInTheDocument();
    puente.GuardarComandaSinImprimir.mockRejectedValue(new Error('bloqueada'));
    await agregarCafe();
    await userEvent.click(carrito().getByRole('button', { name: 'F8 Nueva Venta' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Error al guardar venta anterior: bloqueada');
    expect(carrito().getByText('Café Negro')).toBeInTheDocument();
  });

  it('the pre-bill passes the account, its name, the cashier and the rate, and leaves the cart', async () => {
    await abrirMesa9();
    await userEvent.click(carrito().getByRole('button', { name: /Precuenta/ }));
    expect(await screen.findByText('Pre-cuenta impresa ✓')).toBeInTheDocument();
    const args = puente.ImprimirPrecuenta.mock.calls[0];
    expect(args.slice(0, 4)).toEqual(['orden-9', 'Mesa 9', 'Luisa', 'Cajero']);
    expect(args.slice(5)).toEqual([4, 40]);
    expect(carrito().getByText('Orden Abierta')).toBeInTheDocument();
  });
});

describe('liberar, reimprimir y anular', () => {
  it('releases a paid table from its card, and tells a failure in the alert', async () => {
    puente.ObtenerCuentasAbiertas.mockResolvedValue([PAGADA]);
    montar();
    await irAMesas();
    await userEvent.click(await screen.findByRole('button', { name: /Liberar Mesa Pagada/ }));
    const d = within(await screen.findByRole('dialog', { name: 'Liberar Mesa Pagada' }));
    expect(d.getByText(/¿Deseas liberar y finalizar la mesa "Mesa 3"\?/)).toBeInTheDocument();
    await userEvent.click(d.getByRole('button', { name: 'Liberar Mesa' }));
    expect(await screen.findByText('Mesa "Mesa 3" liberada exitosamente.')).toBeInTheDocument();
    expect(puente.LiberarMesaPagada).toHaveBeenCalledWith('orden-p');

    vi.spyOn(console, 'error').mockImplementation(() => {});
    puente.LiberarMesaPagada.mockRejectedValue(new Error('venta bloqueada'));
    await userEvent.click(await screen.findByRole('button', { name: /Liberar Mesa Pagada/ }));
    await userEvent.click(within(await screen.findByRole('dialog', { name: 'Liberar Mesa Pagada' })).getByRole('button', { name: 'Liberar Mesa' }));
    expect(await screen.findByText('Error al liberar mesa: venta bloqueada')).toBeInTheDocument();
  });

  it('F10 on a loaded paid table releases it instead of opening the checkout', async () => {
    puente.ObtenerCuentasAbiertas.mockResolvedValue([PAGADA]);
    montar();
    await irAMesas();
    await userEvent.click(await tarjeta('Mesa 3'));
    expect(await carrito().findByRole('button', { name: 'Finalizar Pagada (F10)' })).toBeInTheDocument();
    fireEvent.keyDown(window, { key: 'F10' });
    await userEvent.click(within(await screen.findByRole('dialog', { name: 'Liberar Mesa Pagada' })).getByRole('button', { name: 'Liberar Mesa' }));
    expect(await screen.findByText('Mesa "Mesa 3" liberada exitosamente.')).toBeInTheDocument();
    expect(carrito().getByText('Nueva Orden')).toBeInTheDocument();
  });

  it('reprints a card', async () => {
    puente.ObtenerCuentasAbiertas.mockResolvedValue([MESA9]);
    montar();
    await irAMesas();
    await userEvent.click(await screen.findByRole('button', { name: 'Reimprimir Comanda Completa' }));
    expect(await screen.findByText('Comanda re-impresa ✓')).toBeInTheDocument();
    puente.ReimprimirComandaMesa.mockRejectedValue(new Error('sin estación'));
    await userEvent.click(screen.getByRole('button', { name: 'Reimprimir Comanda Completa' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Error: sin estación');
  });

  it('voids a card with the manager PIN and a reason', async () => {
    puente.ObtenerCuentasAbiertas.mockResolvedValue([MESA9]);
    montar();
    await irAMesas();
    await userEvent.click(await screen.findByRole('button', { name: 'Anular mesa' }));
    expect(await screen.findByText(/anular la mesa: Mesa 9/)).toBeInTheDocument();
    puente.ObtenerCuentasAbiertas.mockResolvedValue([]);
    await aprobar('cliente se fue');
    expect(await screen.findByText('Mesa "Mesa 9" anulada. Comanda cancelada en cocina.')).toBeInTheDocument();
    expect(puente.AnularComanda).toHaveBeenCalledWith('orden-9', 'Cajero', '1234:::cliente se fue');
    expect(await screen.findByRole('heading', { name: '0 mesas abiertas' })).toBeInTheDocument();
  });

  it('"Vaciar carrito" with sent lines asks for the PIN; a failed void keeps the cart and its account', async () => {
    await abrirMesa9();
    puente.AnularComanda.mockRejectedValue(new Error('comanda cobrada'));
    await userEvent.click(carrito().getByRole('button', { name: 'Vaciar carrito' }));
    await aprobar('error de mesa');
    expect(await screen.findByText('Error al anular la orden: comanda cobrada')).toBeInTheDocument();
    expect(carrito().getByText('Orden Abierta')).toBeInTheDocument();
    expect(carrito().getByText('Ronda #1')).toBeInTheDocument();
  });

  it('"Vaciar carrito" with unsent lines only starts a new order', async () => {
    montar();
    await agregarCafe();
    await userEvent.click(carrito().getByRole('button', { name: 'Vaciar carrito' }));
    expect(carrito().getByText('No hay artículos')).toBeInTheDocument();
    expect(puente.AnularComanda).not.toHaveBeenCalled();
    expect(screen.queryByLabelText('PIN de gerente')).not.toBeInTheDocument();
  });
});

describe('la disposición estándar', () => {
  it('F9 sends a round to the kitchen and its badge counts the open accounts', async () => {
    localStorage.setItem('tarvo_pos_diseno', 'estandar');
    puente.ObtenerCuentasAbiertas.mockResolvedValue([MESA9]);
    montar();
    await irAMesas();
    await tarjeta('Mesa 9');
    await userEvent.click(screen.getByRole('button', { name: /^Venta/ }));
    expect(screen.getByLabelText('Cuentas guardadas')).toHaveTextContent('1');
    const buscador = await screen.findByPlaceholderText('Buscar producto por nombre o escanear código de barras...');
    await userEvent.type(buscador, 'Café{Enter}');
    fireEvent.keyDown(buscador, { key: 'F9' });
    expect(await screen.findByText('Comanda enviada a Cocina ✓')).toBeInTheDocument();
    expect(puente.GuardarComandaAbierta).toHaveBeenCalledTimes(1);
    expect(puente.GuardarComandaAbierta.mock.calls[0][8]).toEqual([expect.objectContaining({ producto_id: 'p-cafe' })]);
  });
});
