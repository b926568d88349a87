import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import pos from '../index.js';
import DialogoCorregirPagos, { TOAST_CORREGIDA, TOAST_PENDIENTE } from './DialogoCorregirPagos.jsx';
import DialogoReembolso, { TOAST_REEMBOLSO } from './DialogoReembolso.jsx';
import DialogoDetalleVenta from './DialogoDetalleVenta.jsx';

let App;
let toast;

beforeEach(() => {
  toast = vi.fn();
  App = {
    ActualizarPagosVentaCompleto: vi.fn(async () => null),
    ProcesarReembolso: vi.fn(async () => null),
  };
  window.tarvo = { App };
});

afterEach(() => {
  cleanup();
  delete window.tarvo;
  vi.restoreAllMocks();
});

const conPuente = (nodo) => render(<ProveedorPuente operaciones={pos.operaciones}>{nodo}</ProveedorPuente>);
const boton = (nombre) => screen.getByRole('button', { name: nombre });
const VENTA = { id: 'abcd1234-9999', nombre_eventual: 'Rosa', total: 20, propina: 2, metodos_pago: ['Zelle', 'Efectivo USD'], fecha_creacion: '2026-03-05T10:00:00-04:00' };

describe('DialogoCorregirPagos', () => {
  const montar = (props) => conPuente(
    <DialogoCorregirPagos abierto venta={VENTA} pagos={[]} metodos={['Efectivo USD', 'Zelle', 'Pago Móvil']} onCerrar={vi.fn()} showToast={toast} {...props} />,
  );

  it('sin pagos reparte total y propina entre los métodos de la venta', () => {
    montar();
    expect(screen.getByRole('heading', { name: 'Corregir Métodos, Montos y Propina' })).toBeInTheDocument();
    expect(screen.getByText('#ABCD1234 • Consumo: 20,00 USD')).toBeInTheDocument();
    expect(screen.getByLabelText('Monto 1')).toHaveValue(11);
    expect(screen.getByLabelText('Monto 2')).toHaveValue(11);
    expect(screen.getByLabelText('Método 1')).toHaveValue('Zelle');
    const pin = screen.getByLabelText('PIN de Gerente / Master');
    expect(pin).toHaveAttribute('type', 'password');
    expect(pin.getAttribute('placeholder')).not.toMatch(/\d/);
  });

  it('un excedente se toma como propina y la venta cuadra', async () => {
    montar({ venta: { ...VENTA, propina: 0 }, pagos: [{ id: 'a', tipo: 'Zelle', monto: 15 }, { id: 'b', tipo: 'Efectivo USD', monto: 10 }] });
    expect(screen.getByText('Excedente: $5,00 USD')).toBeInTheDocument();
    await userEvent.click(boton('Tomar excedente (+$5,00)'));
    expect(screen.getByLabelText('Propina ($)')).toHaveValue(5);
    expect(screen.getByText('Cuadre exacto con la venta')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Tomar excedente/ })).toBeNull();
  });

  it('guardar justo el consumo con la propina cargada envía propina 0, luego avisa y cierra', async () => {
    const onCerrar = vi.fn();
    const onGuardado = vi.fn();
    let soltar;
    App.ActualizarPagosVentaCompleto.mockImplementation(() => new Promise((r) => { soltar = r; }));
    montar({ venta: { ...VENTA, propina: 3 }, pagos: [{ id: 'p1', tipo: 'Zelle', monto: 20 }], onCerrar, onGuardado });
    expect(screen.getByLabelText('Propina ($)')).toHaveValue(3);
    await userEvent.type(screen.getByLabelText('PIN de Gerente / Master'), '2468');
    await userEvent.click(boton('Guardar Cambios'));
    expect(App.ActualizarPagosVentaCompleto).toHaveBeenCalledWith('abcd1234-9999', [{ id: 'p1', tipo: 'Zelle', monto: 20 }], '2468', 0);
    expect(boton('Guardando...')).toBeDisabled();
    soltar(null);
    await waitFor(() => expect(onCerrar).toHaveBeenCalled());
    expect(toast).toHaveBeenCalledWith(TOAST_CORREGIDA, 'success');
    expect(onGuardado).toHaveBeenCalledWith({ pagos: [{ id: 'p1', tipo: 'Zelle', monto: 20 }], propina: 0 });
  });

  it('sin líneas envía una lista vacía y avisa que queda pendiente', async () => {
    montar({ pagos: [{ id: 'p1', tipo: 'Zelle', monto: 22 }] });
    await userEvent.click(boton('Dejar Pendiente'));
    expect(screen.getByText('Factura Sin Métodos de Pago')).toBeInTheDocument();
    expect(boton('Volver a asignar método de pago')).toBeInTheDocument();
    await userEvent.click(boton('Guardar como Pendiente'));
    await waitFor(() => expect(toast).toHaveBeenCalledWith(TOAST_PENDIENTE, 'success'));
    expect(App.ActualizarPagosVentaCompleto.mock.calls[0][1]).toEqual([]);
  });

  it('muestra el error del back end, o que falta un método, y no cierra', async () => {
    const onCerrar = vi.fn();
    App.ActualizarPagosVentaCompleto.mockRejectedValue(new Error('PIN incorrecto o sin permisos de gerencia'));
    montar({ pagos: [{ id: 'p1', tipo: 'Zelle', monto: 22 }], onCerrar });
    await userEvent.click(boton('Guardar Cambios'));
    expect(await screen.findByRole('alert')).toHaveTextContent('PIN incorrecto o sin permisos de gerencia');
    await userEvent.selectOptions(screen.getByLabelText('Método 1'), '');
    await userEvent.click(boton('Guardar Cambios'));
    expect(screen.getByRole('alert')).toHaveTextContent('Todos los métodos deben tener un tipo asignado');
    expect(App.ActualizarPagosVentaCompleto).toHaveBeenCalledTimes(1);
    expect(onCerrar).not.toHaveBeenCalled();
  });
});

describe('DialogoReembolso', () => {
  const LINEAS = [
    { id_detalle: 'd1', producto_id: 'P1', nombre: 'Arepa', cantidad: 2, precio_unitario: 4.25 },
    { id: 'd2', producto_id: 'P2', producto_nombre: 'Jugo', cantidad: 1, precio_unitario: 12 },
    { producto_id: 'P3', cantidadOriginal: 3, precio_unitario: 1 },
  ];
  let alerta;
  const montar = (props) => conPuente(
    <DialogoReembolso abierto venta={{ ...VENTA, numero_documento: 'F-0001' }} lineas={LINEAS} metodos={['Efectivo USD', 'Zelle']} onCerrar={vi.fn()} showToast={toast} alerta={alerta} {...props} />,
  );
  beforeEach(() => { alerta = vi.fn(); });

  it('todo sin elegir no se procesa; tres líneas enteras envían tres entradas', async () => {
    const onCerrar = vi.fn();
    const onReembolsado = vi.fn();
    montar({ onCerrar, onReembolsado });
    expect(screen.getByText('F-0001')).toBeInTheDocument();
    expect(screen.getByText('-23,50 USD')).toBeInTheDocument();
    await userEvent.click(boton('Seleccionar / Deseleccionar todo'));
    expect(screen.getByText('-0,00 USD')).toBeInTheDocument();
    expect(boton('Procesar Reembolso')).toBeDisabled();
    await userEvent.click(boton('Seleccionar / Deseleccionar todo'));
    await userEvent.click(boton('Zelle'));
    expect(screen.getByText('Reembolso vía Zelle')).toBeInTheDocument();
    await userEvent.click(boton('Procesar Reembolso'));
    await waitFor(() => expect(onCerrar).toHaveBeenCalled());
    const [id, texto, metodo] = App.ProcesarReembolso.mock.calls[0];
    expect([id, metodo]).toEqual(['abcd1234-9999', 'Zelle']);
    expect(JSON.parse(texto)).toEqual([
      { id_detalle: 'd1', producto_id: 'P1', nombre: 'Arepa', cantidadOriginal: 2, precio_unitario: 4.25, cantidadDevolver: 2 },
      { id_detalle: 'd2', producto_id: 'P2', nombre: 'Jugo', cantidadOriginal: 1, precio_unitario: 12, cantidadDevolver: 1 },
      { id_detalle: 'P3-2', producto_id: 'P3', nombre: 'Producto', cantidadOriginal: 3, precio_unitario: 1, cantidadDevolver: 3 },
    ]);
    expect(toast).toHaveBeenCalledWith(TOAST_REEMBOLSO, 'success');
    expect(onReembolsado).toHaveBeenCalled();
  });

  it('una línea se alterna entera y sin método no se procesa', async () => {
    montar();
    await userEvent.click(screen.getByRole('button', { name: /Arepa/ }));
    expect(screen.getByText('-15,00 USD')).toBeInTheDocument();
    expect(screen.getByText('Selecciona un método de pago')).toBeInTheDocument();
    expect(boton('Procesar Reembolso')).toBeDisabled();
  });

  it('un resultado con ok falso muestra su error y el diálogo sigue abierto', async () => {
    const onCerrar = vi.fn();
    App.ProcesarReembolso.mockResolvedValue({ ok: false, error: 'caja cerrada' });
    montar({ onCerrar });
    await userEvent.click(boton('Efectivo USD'));
    await userEvent.click(boton('Procesar Reembolso'));
    await waitFor(() => expect(alerta).toHaveBeenCalledWith('caja cerrada'));
    App.ProcesarReembolso.mockRejectedValue(new Error('no se puede reembolsar una venta anulada'));
    await userEvent.click(boton('Procesar Reembolso'));
    await waitFor(() => expect(alerta).toHaveBeenCalledWith('no se puede reembolsar una venta anulada'));
    expect(onCerrar).not.toHaveBeenCalled();
    expect(toast).not.toHaveBeenCalled();
  });
});

describe('DialogoDetalleVenta', () => {
  it('líneas, pagos o métodos, propina con mesero y total general', async () => {
    const onEditarPagos = vi.fn();
    const { rerender } = render(<DialogoDetalleVenta abierto venta={{ ...VENTA, mesero_nombre: '', descuento: 1.5 }} lineas={[]} pagos={[]} onCerrar={vi.fn()} onEditarPagos={onEditarPagos} />);
    expect(screen.getByRole('heading', { name: 'Rosa #ABCD1234' })).toBeInTheDocument();
    expect(screen.getByText('Cargando detalles...')).toBeInTheDocument();
    expect(screen.getByText('Zelle, Efectivo USD')).toBeInTheDocument();
    expect(screen.getByText('-1,50 USD')).toBeInTheDocument();
    expect(screen.getByText('(Mesero)')).toBeInTheDocument();
    expect(screen.getByText('22,00 USD')).toBeInTheDocument();
    const pagos = [{ id: 'p1', tipo_pago: 'Pago Móvil', monto: 22, banco: 'Banesco', referencia: '991', verificado: true }];
    rerender(<DialogoDetalleVenta abierto venta={{ ...VENTA, metodos_pago: [] }} lineas={[{ producto_id: 'x', nombre: 'Arepa', cantidad: 2, precio_unitario: 5, descuento: 1, comentario: 'sin sal' }]} pagos={pagos} onCerrar={vi.fn()} onEditarPagos={onEditarPagos} />);
    const lista = screen.getByText('Arepa').closest('li');
    expect(within(lista).getByText('5,00 USD × 2')).toBeInTheDocument();
    expect(within(lista).getByText('Nota: sin sal')).toBeInTheDocument();
    expect(within(lista).getByText('9,00 USD')).toBeInTheDocument();
    expect(screen.getByText('Ref: 991')).toBeInTheDocument();
    expect(screen.getByText('✓ Conciliado')).toBeInTheDocument();
    await userEvent.click(boton('Editar Métodos / Montos'));
    expect(onEditarPagos).toHaveBeenCalledWith(pagos);
  });

  it('sin métodos ni pagos queda pendiente de cobro', () => {
    render(<DialogoDetalleVenta abierto venta={{ ...VENTA, metodos_pago: [] }} onCerrar={vi.fn()} />);
    expect(screen.getByText('Pendiente de Cobro')).toBeInTheDocument();
  });
});
