import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import { EVENTO_CONFIRMAR } from '../../core/dialogos/confirmar.js';
import pos from '../index.js';
import HistorialVentas, { TEXTO_RECIBO_VACIO, TEXTO_REEMBOLSO_SEDE, TEXTO_SIN_CONEXION } from './HistorialVentas.jsx';

const LOCALES = [
  { id: 'aaaa1111-x', cajero_nombre: 'Marta', nombre_eventual: 'Ana', metodos_pago: ['Efectivo USD', 'Pago Móvil'], total: 10, propina: 1, tasa_bcv: 40, estado_activo: true, fecha_creacion: '2026-04-10T12:00:00-04:00' },
  { id: 'bbbb2222-x', cajero_nombre: 'Luis', nombre_eventual: 'Pedro', metodos_pago: [], total: 5, propina: 0, tasa_bcv: 1, estado_activo: false, fecha_creacion: '2026-04-10T11:00:00-04:00' },
  { id: 'cccc3333-x', cajero_nombre: 'Luis', nombre_eventual: 'Nota de crédito', metodos_pago: ['Efectivo USD'], total: -3, propina: 0, tasa_bcv: 40, estado_activo: true, fecha_creacion: '2026-04-10T10:00:00-04:00' },
];
const NUBE = [{ id: 'nube-1', cajero_nombre: 'Caja 2', nombre_eventual: 'Sede', metodos_pago: ['Zelle'], total: 7, propina: 0, tasa_bcv: 41, estado_activo: true }];

let App;
let aviso;
let enLinea;

beforeEach(() => {
  enLinea = true;
  vi.spyOn(window.navigator, 'onLine', 'get').mockImplementation(() => enLinea);
  aviso = vi.fn();
  App = {
    ObtenerHistorialVentas: vi.fn(async () => LOCALES),
    ObtenerHistorialNube: vi.fn(async () => NUBE),
    BuscarHistorialVentas: vi.fn(async () => []),
    ObtenerDetallesNube: vi.fn(async () => []),
    ObtenerPagosPedido: vi.fn(async () => []),
    ImprimirRecibo: vi.fn(async () => null),
    AbrirVentaEnWeb: vi.fn(async () => null),
  };
  window.tarvo = { App };
});

afterEach(() => {
  cleanup();
  delete window.tarvo;
  vi.restoreAllMocks();
});

const montar = (props = {}) => render(
  <ProveedorPuente operaciones={pos.operaciones}>
    <HistorialVentas zonaHoraria="America/Caracas" mostrarAviso={aviso} tasa={38} {...props} />
  </ProveedorPuente>,
);

const filaDe = (texto) => screen.getByText(texto).closest('tr');
const boton = (nombre) => screen.getByRole('button', { name: nombre });

describe('HistorialVentas', () => {
  it('lista esta caja, con su columna Bs, insignias y el pie sin anuladas', async () => {
    montar();
    await screen.findByText('Ana');
    const ana = within(filaDe('Ana'));
    expect(ana.getByText('AAAA1111')).toBeInTheDocument();
    expect(ana.getByText('400,00')).toBeInTheDocument();
    expect(ana.getByText('+1,00')).toBeInTheDocument();
    // A stored rate of 1 takes the screen's 38.
    expect(within(filaDe('Pedro')).getByText('190,00')).toBeInTheDocument();
    expect(within(filaDe('Pedro')).getByText('Anulada')).toBeInTheDocument();
    expect(within(filaDe('Pedro')).getByText('Pendiente')).toBeInTheDocument();
    expect(screen.getByText('Recuento de documentos: 2')).toBeInTheDocument();
    expect(screen.getByText('Total Ventas: $7,00 USD')).toBeInTheDocument();
    expect(screen.getByText('Propinas: $1,00 USD')).toBeInTheDocument();

    await userEvent.type(screen.getByLabelText('Filtro de usuario'), 'luis');
    expect(screen.queryByText('Ana')).not.toBeInTheDocument();
    expect(screen.getByText('Recuento de documentos: 1')).toBeInTheDocument();
  });

  it('todas las cajas pide la nube; sin red vuelve a esta caja con su aviso', async () => {
    montar();
    await screen.findByText('Ana');
    await userEvent.click(boton('Todas las cajas'));
    await screen.findByText('Sede');
    expect(App.ObtenerHistorialNube).toHaveBeenCalled();

    enLinea = false;
    await userEvent.click(boton('Esta Caja'));
    await screen.findByText('Ana');
    App.ObtenerHistorialVentas.mockClear();
    await userEvent.click(boton('Todas las cajas'));
    await waitFor(() => expect(aviso).toHaveBeenCalledWith(false, TEXTO_SIN_CONEXION));
    expect(boton('Esta Caja')).toHaveAttribute('aria-pressed', 'true');
    await waitFor(() => expect(App.ObtenerHistorialVentas).toHaveBeenCalled());
    expect(App.ObtenerHistorialNube).toHaveBeenCalledTimes(1);
  });

  it('busca a partir de 3 caracteres o con Enter; una búsqueda sin resultados deja la lista', async () => {
    montar();
    await screen.findByText('Ana');
    const id = screen.getByLabelText('Filtro de ID');
    await userEvent.type(id, 'aa');
    expect(App.BuscarHistorialVentas).not.toHaveBeenCalled();
    await userEvent.type(id, 'a');
    expect(App.BuscarHistorialVentas).toHaveBeenLastCalledWith('aaa');
    expect(screen.getByText('Ana')).toBeInTheDocument();
    App.BuscarHistorialVentas.mockResolvedValue([{ ...NUBE[0], nombre_eventual: 'Encontrada' }]);
    await userEvent.type(screen.getByLabelText('Filtro de cliente'), 'en{Enter}');
    expect(App.BuscarHistorialVentas).toHaveBeenLastCalledWith('en');
    await userEvent.clear(id);
    await screen.findByText('Encontrada');
  });

  it('reimprime con pagos de los métodos y la tasa; sin artículos no imprime', async () => {
    montar({ cajero: { nombre: 'Yo' } });
    await screen.findByText('Ana');
    expect(boton('Recibo')).toBeDisabled();
    await userEvent.click(filaDe('Ana'));
    await screen.findByText('Sin artículos');
    await userEvent.click(boton('Recibo'));
    await waitFor(() => expect(aviso).toHaveBeenCalledWith(false, TEXTO_RECIBO_VACIO));
    expect(App.ImprimirRecibo).not.toHaveBeenCalled();

    const lineas = [{ producto_id: 'prod-123456', nombre: 'Café', cantidad: 2, precio_unitario: 5, descuento: 0 }];
    App.ObtenerDetallesNube.mockResolvedValue(lineas);
    await userEvent.click(filaDe('Pedro'));
    await userEvent.click(filaDe('Ana'));
    await screen.findByText('Café');
    expect(screen.getByText('PROD-123')).toBeInTheDocument();
    await userEvent.click(boton('Recibo'));
    await waitFor(() => expect(App.ImprimirRecibo).toHaveBeenCalled());
    expect(App.ImprimirRecibo).toHaveBeenCalledWith('aaaa1111-x', 'Ana', '', '', '', 'Marta', lineas, 10, 40, 1, [
      { tipo_pago: 'Efectivo USD', monto: 10 }, { tipo_pago: 'Pago Móvil', monto: 10 },
    ]);
    expect(aviso).toHaveBeenCalledWith(true, 'Reimprimiendo recibo...');
  });

  it('Reembolso: apagado para negativas y anuladas, y en la sede solo avisa', async () => {
    const alertas = [];
    const escuchar = (e) => { alertas.push(e.detail.mensaje); e.detail.resolver(true); };
    window.addEventListener(EVENTO_CONFIRMAR, escuchar);
    montar();
    await screen.findByText('Ana');
    expect(boton('Reembolso')).toBeDisabled();
    await userEvent.click(filaDe('Nota de crédito'));
    expect(boton('Reembolso')).toBeDisabled();
    await userEvent.click(filaDe('Pedro'));
    expect(boton('Reembolso')).toBeDisabled();
    await userEvent.click(filaDe('Ana'));
    expect(boton('Reembolso')).toBeEnabled();

    await userEvent.click(boton('Todas las cajas'));
    await screen.findByText('Sede');
    await userEvent.click(filaDe('Sede'));
    await userEvent.click(boton('Reembolso'));
    expect(alertas).toEqual([TEXTO_REEMBOLSO_SEDE]);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    window.removeEventListener(EVENTO_CONFIRMAR, escuchar);
  });

  it('PDF pide al back end abrir la venta y muestra su error; Salir vuelve al catálogo', async () => {
    const onVista = vi.fn();
    montar({ onVista });
    await screen.findByText('Ana');
    await userEvent.click(boton('PDF'));
    expect(App.AbrirVentaEnWeb).not.toHaveBeenCalled();
    await userEvent.click(filaDe('Ana'));
    App.AbrirVentaEnWeb.mockRejectedValue(new Error('dirección de la aplicación web no configurada'));
    await userEvent.click(boton('PDF'));
    expect(App.AbrirVentaEnWeb).toHaveBeenCalledWith('aaaa1111-x');
    await waitFor(() => expect(aviso).toHaveBeenCalledWith(false, 'dirección de la aplicación web no configurada'));
    await userEvent.click(boton('Salir'));
    expect(onVista).toHaveBeenCalledWith('catalogo');
  });

  it('sin ventas muestra su texto; un fallo de carga se avisa', async () => {
    App.ObtenerHistorialVentas.mockRejectedValue(new Error('disco lleno'));
    montar();
    await waitFor(() => expect(aviso).toHaveBeenCalledWith(false, 'Error al cargar historial: disco lleno'));
    expect(screen.getByText('Sin documentos en este período')).toBeInTheDocument();
    await act(async () => {});
  });

  it('Método corrige los pagos, recarga el historial y avisa al resto; Reembolso abre con las líneas', async () => {
    const onVentaCorregida = vi.fn();
    const toast = vi.fn();
    App.ObtenerPagosPedido.mockImplementation(async (id) => (id === 'aaaa1111-x' ? [{ id: 'p1', tipo: 'Efectivo USD', monto: 11 }] : []));
    App.ActualizarPagosVentaCompleto = vi.fn(async () => null);
    App.ObtenerDetallesPedido = vi.fn(async () => [{ producto_id: 'P1', nombre: 'Arepa', cantidad: 2, precio_unitario: 5 }]);
    montar({ onVentaCorregida, showToast: toast, venta: { estado: { metodos: ['Efectivo USD', 'Zelle'] } } });
    await screen.findByText('Ana');
    await userEvent.click(filaDe('Ana'));
    await waitFor(() => expect(App.ObtenerPagosPedido).toHaveBeenCalled());
    await userEvent.click(boton('Método'));
    const dialogo = await screen.findByRole('dialog');
    expect(within(dialogo).getByLabelText('Monto 1')).toHaveValue(11);
    const cargas = App.ObtenerHistorialVentas.mock.calls.length;
    await userEvent.click(within(dialogo).getByRole('button', { name: 'Guardar Cambios' }));
    await waitFor(() => expect(onVentaCorregida).toHaveBeenCalledTimes(1));
    expect(App.ActualizarPagosVentaCompleto).toHaveBeenCalledWith('aaaa1111-x', [{ id: 'p1', tipo: 'Efectivo USD', monto: 11 }], '', 1);
    expect(App.ObtenerHistorialVentas.mock.calls.length).toBe(cargas + 1);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    await userEvent.click(boton('Reembolso'));
    const reembolso = await screen.findByRole('dialog');
    expect(within(reembolso).getByText('Arepa')).toBeInTheDocument();
    expect(within(reembolso).getByText('-10,00 USD')).toBeInTheDocument();
  });
});
