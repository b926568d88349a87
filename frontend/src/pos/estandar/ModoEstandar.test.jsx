import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { useVenta } from '../venta/useVenta.js';
import { pedirDescuento } from '../descuentos/pedirDescuento.js';
import { useAtajosTeclado } from '../../core/marco/atajos.js';
import { EVENTO_APROBACION } from '../../core/aprobacion/solicitarAprobacionGerente.js';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import { nada } from '../../core/puente/defectos.js';
import { CLAVE_DIVISION } from './division.js';
import ModoEstandar from './ModoEstandar.jsx';

const catalogo = [
  { producto_id: 'p1', nombre: 'Café Negro', precio_venta: 1.5, codigo_barras: '7591' },
  { producto_id: 'p2', nombre: 'Café con Leche', precio_venta: 2, codigo_barras: '7592' },
  { producto_id: 'p3', nombre: 'Té Verde', precio_venta: 4, codigo_barras: 'cafe' },
];

beforeEach(() => localStorage.clear());
afterEach(() => { cleanup(); vi.restoreAllMocks(); });

const OPERACIONES = { ImprimirPrecuenta: [nada] };

// The layout on a real sale, with the frame's function keys beside it: F2
// asks the manager through the page's approval event.
function Mostrador({ estado, props, alVenta, frame }) {
  const venta = useVenta({ puente: {}, leerAjustes: vi.fn(), mostrarAviso: vi.fn(), showToast: vi.fn() });
  alVenta?.(venta);
  const [inicio] = useState(() => { venta.actualizar((s) => ({ ...s, cargando: false, catalogo, metodos: ['Efectivo USD', 'Zelle'], tasaOficial: 40, ...estado })); return true; });
  const abrirDescuento = (peticion) => pedirDescuento({ venta, rol: 'CAJERO', abrir: () => frame.descuento(venta.leer().peticionDescuento), peticion });
  useAtajosTeclado({ descuento: () => abrirDescuento(), buscar: frame.buscar, cobrar: frame.cobrar });
  return inicio && <ModoEstandar venta={venta} diseno="estandar" rubro="general" abrirDescuento={abrirDescuento} {...props} />;
}

function montar({ estado, ...props } = {}) {
  const frame = { descuento: vi.fn(), buscar: vi.fn(), cobrar: vi.fn() };
  const aprobaciones = vi.fn((e) => e.detail.resolver('Gerente'));
  window.addEventListener(EVENTO_APROBACION, aprobaciones);
  const abrirDialogo = vi.fn();
  let venta;
  render(
    <ProveedorPuente operaciones={OPERACIONES}>
      <Mostrador estado={estado} frame={frame} alVenta={(v) => { venta = v; }} props={{ abrirDialogo, ...props }} />
    </ProveedorPuente>,
  );
  return { frame, aprobaciones, abrirDialogo, venta: () => venta, quitar: () => window.removeEventListener(EVENTO_APROBACION, aprobaciones) };
}

const buscador = () => screen.getByPlaceholderText('Buscar producto por nombre o escanear código de barras...');
const filas = () => within(screen.getByRole('table', { name: 'Líneas de la orden' })).queryAllByRole('row').slice(1);
const cantidades = () => screen.queryAllByTestId('cantidad-linea').map((c) => c.textContent);
const linea = (nombre, cantidad = 1) => ({ id: `l-${nombre}`, producto_id: nombre, nombre, precio_unitario: 1, cantidad });

describe('la división', () => {
  it.each([['85', '60%'], ['abc', '60%'], ['47.5', '47.5%']])('guardada %j empieza en %s', (guardado, ancho) => {
    localStorage.setItem(CLAVE_DIVISION, guardado);
    montar();
    expect(screen.getByRole('region', { name: 'Orden' }).style.width).toBe(ancho);
  });

  it.each([[100, '36'], [950, '68'], [555, '55.5']])('arrastrada a %d px de 1000 guarda %s; el doble clic vuelve a 60', (x, guardado) => {
    montar();
    vi.spyOn(screen.getByTestId('modo-estandar'), 'getBoundingClientRect').mockReturnValue({ left: 0, width: 1000, top: 0, height: 600 });
    const divisor = screen.getByTitle('Arrastra para ajustar el tamaño a voluntad / Doble clic para restablecer (60% / 40%)');
    fireEvent.mouseDown(divisor);
    expect(document.body.style.userSelect).toBe('none');
    expect(document.body.style.cursor).toBe('col-resize');
    fireEvent.mouseMove(window, { clientX: x });
    expect(localStorage.getItem(CLAVE_DIVISION)).toBe(guardado);
    expect(screen.getByRole('region', { name: 'Orden' }).style.width).toBe(`${guardado}%`);
    fireEvent.mouseUp(window);
    expect(document.body.style.userSelect).toBe('');
    fireEvent.mouseMove(window, { clientX: 700 });
    expect(localStorage.getItem(CLAVE_DIVISION)).toBe(guardado);
    fireEvent.doubleClick(divisor);
    expect(localStorage.getItem(CLAVE_DIVISION)).toBe('60');
  });
});

describe('teclas en la búsqueda', () => {
  it('"2x " y parte de un nombre con Enter agrega 2 del resaltado; las flechas dan la vuelta', async () => {
    montar();
    await userEvent.type(buscador(), '2x cafe');
    const opciones = screen.getAllByRole('option');
    expect(opciones.map((o) => o.textContent)).toEqual(['Café NegroCód: 7591$1,50', 'Café con LecheCód: 7592$2,00', 'Té VerdeCód: cafe$4,00']);
    expect(opciones[0]).toHaveAttribute('aria-selected', 'true');
    await userEvent.keyboard('{ArrowUp}');
    expect(screen.getAllByRole('option')[2]).toHaveAttribute('aria-selected', 'true');
    await userEvent.keyboard('{ArrowDown}{ArrowDown}{Enter}');
    expect(filas()[0]).toHaveTextContent('Café con Leche');
    expect(cantidades()).toEqual(['2']);
    expect(buscador()).toHaveValue('');
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
  });

  it('tras Escape, Enter prueba el texto como código y si no, la primera sugerencia con 1', async () => {
    montar();
    await userEvent.type(buscador(), '3x cafe{Escape}');
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
    await userEvent.keyboard('{Enter}');
    expect(filas()[0]).toHaveTextContent('Té Verde');
    expect(cantidades()).toEqual(['3']);
    await userEvent.type(buscador(), '2x negro{Escape}{Enter}');
    expect(filas()[1]).toHaveTextContent('Café Negro');
    expect(cantidades()).toEqual(['3', '1']);
  });

  it('"+" y "-" con el texto vacío cambian la línea seleccionada; con texto se escriben', async () => {
    montar({ estado: { carrito: [linea('A'), linea('B', 2)] } });
    await userEvent.click(buscador());
    await userEvent.keyboard('+');
    expect(cantidades()).toEqual(['1', '3']);
    await userEvent.keyboard('-');
    expect(cantidades()).toEqual(['1', '2']);
    await userEvent.keyboard('x+-');
    expect(cantidades()).toEqual(['1', '2']);
    expect(buscador()).toHaveValue('x+-');
  });

  it.each(['0', '-2', 'abc'])('F4 y luego %s con Enter cierra sin cambiar nada', async (texto) => {
    montar({ estado: { carrito: [linea('A', 2)] } });
    await userEvent.click(buscador());
    await userEvent.keyboard('{F4}');
    const campo = screen.getByRole('spinbutton', { name: 'Cantidad' });
    expect(screen.getByRole('dialog', { name: 'Cambiar Cantidad' })).toBeInTheDocument();
    await userEvent.clear(campo);
    if (texto !== 'abc') await userEvent.type(campo, texto);
    await userEvent.keyboard('{Enter}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(cantidades()).toEqual(['2']);
  });

  it('F4 con 2.5 cambia todas las líneas sin enviar del producto y devuelve el foco', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const enviada = { ...linea('A'), id: 'l-env', impreso_cocina: 1 };
    montar({ estado: { carrito: [linea('A'), enviada, { ...linea('A'), id: 'l-2' }] } });
    await userEvent.click(buscador());
    await userEvent.keyboard('{ArrowUp}{ArrowUp}{F4}');
    const campo = screen.getByRole('spinbutton', { name: 'Cantidad' });
    await userEvent.clear(campo);
    await userEvent.type(campo, '2.5{Enter}');
    expect(cantidades()).toEqual(['2.5', '1', '2.5']);
    await act(() => vi.runOnlyPendingTimersAsync());
    expect(buscador()).toHaveFocus();
    vi.useRealTimers();
  });

  it('F4 justo tras agregar deja el foco en el diálogo aunque venza la espera del foco', () => {
    vi.useFakeTimers();
    montar();
    fireEvent.change(buscador(), { target: { value: 'negro' } });
    fireEvent.keyDown(buscador(), { key: 'Enter' });
    fireEvent.keyDown(buscador(), { key: 'F4' });
    const campo = screen.getByRole('spinbutton', { name: 'Cantidad' });
    expect(campo).toHaveFocus();
    act(() => vi.advanceTimersByTime(200));
    expect(campo).toHaveFocus();
    vi.useRealTimers();
  });

  it.each(['Delete', 'Supr'])('%s quita la línea seleccionada, que pasa a la última', async (tecla) => {
    montar({ estado: { carrito: [linea('A'), linea('B'), linea('C')] } });
    await userEvent.click(buscador());
    await userEvent.keyboard('{ArrowUp}');
    fireEvent.keyDown(buscador(), { key: tecla });
    expect(filas().map((f) => f.textContent.slice(0, 3))).toEqual(['+ A', '+ C']);
    expect(filas()[1]).toHaveAttribute('aria-selected', 'true');
  });

  it('F2 en la búsqueda abre el descuento de la línea una vez, con una sola aprobación', async () => {
    const m = montar({ estado: { carrito: [linea('A')] } });
    await userEvent.click(buscador());
    await userEvent.keyboard('{F2}');
    await act(async () => {});
    expect(m.aprobaciones).toHaveBeenCalledTimes(1);
    expect(m.frame.descuento).toHaveBeenCalledTimes(1);
    expect(m.frame.descuento).toHaveBeenCalledWith({ ambito: 'unitario', clave: 'l-A' });
    m.quitar();
  });

  it('F3 y F10 en la búsqueda abren un solo diálogo; F10 sin líneas no abre nada', async () => {
    const m = montar();
    await userEvent.click(buscador());
    await userEvent.keyboard('{F10}{F3}');
    expect(m.abrirDialogo.mock.calls).toEqual([['buscar']]);
    expect(m.frame.buscar).not.toHaveBeenCalled();
    expect(m.frame.cobrar).not.toHaveBeenCalled();
  });
});

describe('teclas en la ventana', () => {
  it('una letra se escribe en la búsqueda y Backspace la borra; un blanco inicial no', () => {
    montar();
    act(() => buscador().blur());
    fireEvent.keyDown(document.body, { key: ' ' });
    fireEvent.keyDown(document.body, { key: 'c' });
    expect(buscador()).toHaveValue('c');
    expect(buscador()).toHaveFocus();
    act(() => buscador().blur());
    fireEvent.keyDown(document.body, { key: 'Backspace' });
    expect(buscador()).toHaveValue('');
    expect(buscador()).toHaveFocus();
  });

  it('se ignoran con Ctrl o con un diálogo abierto', () => {
    montar();
    act(() => buscador().blur());
    fireEvent.keyDown(document.body, { key: 'c', ctrlKey: true });
    const capa = document.createElement('div');
    capa.setAttribute('data-capa-modal', '');
    document.body.append(capa);
    fireEvent.keyDown(document.body, { key: 'x' });
    capa.remove();
    expect(buscador()).toHaveValue('');
  });

  it('"+" sin texto suma a la línea seleccionada', () => {
    montar({ estado: { carrito: [linea('A')] } });
    act(() => buscador().blur());
    fireEvent.keyDown(document.body, { key: '+' });
    expect(cantidades()).toEqual(['2']);
    expect(buscador()).toHaveValue('');
  });
});

describe('columnas', () => {
  it('los métodos abren el cobro con el suyo; "Crédito" al final; Pago sin método', async () => {
    const m = montar({ estado: { carrito: [linea('A')] } });
    const pagos = within(screen.getByRole('group', { name: 'Métodos de pago' })).getAllByRole('button');
    expect(pagos.map((b) => b.textContent)).toEqual(['F12Efectivo USD', 'Zelle', 'Crédito']);
    expect(pagos.map((b) => b.dataset.tipo)).toEqual(['dolares', 'zelle', 'otro']);
    await userEvent.click(pagos[1]);
    await userEvent.click(pagos[2]);
    await userEvent.click(screen.getByRole('button', { name: 'F10 Pago' }));
    expect(m.abrirDialogo.mock.calls).toEqual([['cobrar', { metodo: 'Zelle' }], ['cobrar', { metodo: 'Crédito' }], ['cobrar', { metodo: '' }]]);
  });

  it('el carrito vacío y los totales con descuento, impuestos y bolívares', () => {
    montar();
    expect(screen.getByText('No hay artículos')).toBeInTheDocument();
    cleanup();
    montar({ estado: { carrito: [{ ...linea('A', 2), precio_unitario: 1500, descuento_tipo: 'porcentaje', descuento_valor: 10, codigo_barras: '777' }], clienteNombre: 'Ana', clienteDocumento: 'V1' } });
    expect(filas()[0]).toHaveTextContent('#1 · SKU: 777');
    expect(filas()[0]).toHaveTextContent('Desc: -$300,00 (10%)');
    expect(screen.getByText('Subtotal: $3.000,00')).toBeInTheDocument();
    expect(screen.getByText('Descuento: -$300,00')).toBeInTheDocument();
    expect(screen.getByText('Impuestos: $0,00')).toBeInTheDocument();
    expect(screen.getByText('Cliente: Ana (V1)')).toBeInTheDocument();
    expect(screen.getByTestId('total-bs')).toHaveTextContent('= Bs 108.000,00');
  });

  it('un clic fuera del cliente cierra sus sugerencias; elegir una devuelve el foco a la búsqueda', async () => {
    const ana = { id: 'c1', nombre: 'Ana Pérez', rif_cedula: 'V123' };
    const m = montar({ estado: { sugerenciasClientes: [ana], dropdownClientes: true } });
    const clientes = () => screen.queryByRole('listbox', { name: 'Clientes Registrados' });
    expect(clientes()).toBeInTheDocument();
    await userEvent.click(screen.getByRole('table', { name: 'Líneas de la orden' }));
    expect(clientes()).not.toBeInTheDocument();
    act(() => m.venta().acciones.mostrarSugerencias());
    await userEvent.click(within(clientes()).getByRole('option', { name: /Ana Pérez/ }));
    await waitFor(() => expect(buscador()).toHaveFocus());
    expect(m.venta().estado.clienteId).toBe('c1');
  });

  it('Reembolso va al historial y Bloquear cierra la sesión', async () => {
    const onVista = vi.fn();
    const onCerrarSesion = vi.fn();
    montar({ onVista, onCerrarSesion });
    await userEvent.click(screen.getByRole('button', { name: 'Reembolso' }));
    await userEvent.click(screen.getByTitle('Bloquear caja / Cerrar turno'));
    expect(onVista).toHaveBeenCalledWith('historial');
    expect(onCerrarSesion).toHaveBeenCalledTimes(1);
  });
});
