import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { PAUSA_FOCO_MS, useVenta } from './useVenta.js';
import PantallaVenta from './PantallaVenta.jsx';
import PanelCarrito from './PanelCarrito.jsx';
import DialogoDescuento from '../descuentos/DialogoDescuento.jsx';
import { moverResaltado } from './tecladoCuadricula.js';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import { nada } from '../../core/puente/defectos.js';

const catalogo = [
  { producto_id: 'p1', nombre: 'Café Negro', precio_venta: 1.5, codigo_barras: '7591', stock: 3 },
  { producto_id: 'p2', nombre: 'Café con Leche', precio_venta: 2, codigo_barras: '7592', grupo_similar: 'Cafés' },
  { producto_id: 'p3', nombre: 'Té Verde', precio_venta: 4, codigo_barras: '12345', grupo_similar: 'cafés', stock: 0 },
];

afterEach(() => { cleanup(); vi.useRealTimers(); });

// The counter with its sale, its cart panel and the discount dialog.
const OPERACIONES = { ImprimirPrecuenta: [nada] };
const Mostrador = (props) => <ProveedorPuente operaciones={OPERACIONES}><MostradorSolo {...props} /></ProveedorPuente>;

function MostradorSolo({ estado, alVenta, puente = {} }) {
  const venta = useVenta({ puente, leerAjustes: vi.fn(), mostrarAviso: vi.fn(), showToast: vi.fn() });
  const [descuento, setDescuento] = useState(false);
  alVenta?.(venta);
  const [inicio] = useState(() => { venta.actualizar((s) => ({ ...s, cargando: false, catalogo, tasaOficial: 40, ...estado })); return true; });
  return inicio && (
    <>
      <PantallaVenta venta={venta} diseno="visual" columnas={2} abrirDescuento={(p) => { venta.actualizar((s) => ({ ...s, peticionDescuento: p })); setDescuento(true); }} />
      <PanelCarrito venta={venta} rubro="general" abrirDescuento={() => {}} />
      <DialogoDescuento abierto={descuento} onCerrar={() => setDescuento(false)} venta={venta} />
    </>
  );
}

const carrito = () => within(screen.getAllByRole('list', { name: 'Líneas del carrito' }).at(-1));
const buscador = () => screen.getByPlaceholderText('Buscar producto o escanear...');

describe('cuadrícula y búsqueda', () => {
  it('escribir filtra, Enter agrega el primero y el total sale en USD y Bs', async () => {
    render(<Mostrador />);
    await userEvent.type(buscador(), 'cafe con');
    expect(screen.queryByRole('button', { name: 'Café Negro' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Café con Leche' })).toHaveTextContent('↵ Enter');
    await userEvent.keyboard('{Enter}');
    expect(buscador()).toHaveValue('');
    expect(carrito().getByText('Café con Leche')).toBeInTheDocument();
    expect(screen.getAllByTestId('total-usd').at(-1)).toHaveTextContent('2,00 USD');
    expect(screen.getAllByTestId('total-bs').at(-1)).toHaveTextContent('Bs 80,00');
  });

  it('Enter en la búsqueda toma primero el texto como código con cantidad', async () => {
    render(<Mostrador />);
    await userEvent.type(buscador(), '3*7591{Enter}');
    expect(carrito().getByTestId('cantidad-linea')).toHaveTextContent('3');
    expect(buscador()).toHaveValue('');
  });

  it('una tecla fuera de todo campo se escribe en la búsqueda; una ráfaga del escáner agrega', async () => {
    render(<Mostrador />);
    fireEvent.keyDown(window, { key: 't' });
    expect(buscador()).toHaveValue('t');
    expect(buscador()).toHaveFocus();
    act(() => buscador().blur());
    fireEvent.change(buscador(), { target: { value: '' } });
    act(() => buscador().blur());
    // A weighed label: product "12345", 1.250 kg.
    await userEvent.keyboard('2012345012500{Enter}');
    expect(await carrito().findByTestId('cantidad-linea')).toHaveTextContent('1.25');
  });

  it('tras agregar, la búsqueda recobra el foco salvo que el cajero ya esté en otro campo', async () => {
    const pausa = () => act(() => new Promise((r) => { setTimeout(r, PAUSA_FOCO_MS * 4); }));
    const BuscarClientes = vi.fn().mockResolvedValue([{ id: 'c1', nombre: 'Mariela Rondón', rif_cedula: 'V-12345678' }]);
    render(<Mostrador puente={{ BuscarClientes }} />);
    await userEvent.click(screen.getByRole('button', { name: 'Café Negro' }));
    await waitFor(() => expect(buscador()).toHaveFocus());

    // A code entered, and the customer's name typed at once: every key
    // stays there.
    const nombre = screen.getAllByPlaceholderText('Nombre y Apellido del Cliente...').at(-1);
    fireEvent.change(buscador(), { target: { value: '7592' } });
    fireEvent.keyDown(buscador(), { key: 'Enter' });
    act(() => nombre.focus());
    fireEvent.change(nombre, { target: { value: 'Ma' } });
    await pausa();
    await userEvent.keyboard('ri');
    expect(carrito().getByText('Café con Leche')).toBeInTheDocument();
    expect(nombre).toHaveFocus();
    expect(nombre).toHaveValue('Mari');
    expect(buscador()).toHaveValue('');
    // On a loaded machine the search for "Ma" may have gone out before the
    // last keys: the one awaited is for what the field holds.
    await waitFor(() => expect(BuscarClientes).toHaveBeenLastCalledWith('Mari'));
    expect((await screen.findAllByRole('option', { name: /Mariela Rondón/ })).length).toBeGreaterThan(0);
  });

  it('las fichas de similares llevan el grupo a la búsqueda; las categorías filtran', async () => {
    render(<Mostrador />);
    const ficha = screen.getAllByTitle('Ver el producto similar de "Cafés"')[0];
    expect(ficha).toHaveTextContent(/^1 similar$/);
    await userEvent.click(ficha);
    expect(buscador()).toHaveValue('Cafés');
    await userEvent.clear(buscador());
    await userEvent.click(screen.getByRole('button', { name: 'Té', pressed: false }));
    expect(screen.getAllByRole('button', { name: /Café/ }).filter((b) => b.id.startsWith('prod-card'))).toHaveLength(0);
    expect(screen.getByRole('button', { name: 'Té Verde' })).toHaveTextContent('Stock: 0');
    expect(screen.getByText('Stock: 0')).toHaveClass('text-red-500');
    await userEvent.clear(buscador());
    await userEvent.click(screen.getByRole('button', { name: 'Todos', pressed: false }));
    // No stock known (the terminal keeps none): no alarm.
    expect(screen.getByText('Stock: N/A')).not.toHaveClass('text-red-500');
  });

  it.each([
    [true, [], 6, null],
    [false, [], 0, 'Sin productos. Configúralos en Configuraciones.'],
  ])('cargando %s: %s tarjetas de espera', (cargando, lista, esperas, texto) => {
    render(<Mostrador estado={{ cargando, catalogo: lista }} />);
    expect(screen.queryAllByTestId('tarjeta-cargando')).toHaveLength(esperas);
    if (texto) expect(screen.getByText(texto)).toBeInTheDocument();
  });
});

describe('flechas de la cuadrícula (7 tarjetas en 3 columnas)', () => {
  it.each([
    [-1, 'ArrowDown', 0], [0, 'ArrowRight', 1], [6, 'ArrowRight', 6], [0, 'ArrowLeft', 0],
    [1, 'ArrowDown', 4], [4, 'ArrowDown', 6], [6, 'ArrowDown', 6], [5, 'ArrowUp', 2], [2, 'ArrowUp', 2],
  ])('desde %s, %s va a %s', (desde, tecla, hasta) => {
    expect(moverResaltado(desde, tecla, 7, 3)).toBe(hasta);
  });
});

describe('diálogo de descuento', () => {
  const conLinea = { carrito: [{ id: 'l1', producto_id: 'p2', nombre: 'Café con Leche', precio_unitario: 2.5, cantidad: 4 }] };

  it('aplicar a la línea recorta al bruto y el total lo refleja', async () => {
    render(<Mostrador estado={conLinea} />);
    await userEvent.click(screen.getAllByRole('button', { name: 'Aplicar descuento a este producto' })[0]);
    const dialogo = within(screen.getByRole('dialog', { name: 'Aplicar Descuento' }));
    await userEvent.click(dialogo.getByRole('button', { name: 'Monto Fijo ($ USD)' }));
    await userEvent.type(dialogo.getByPlaceholderText('0'), '25');
    expect(dialogo.getByTestId('descuento-aplicado')).toHaveTextContent('$10,00 USD');
    await userEvent.click(dialogo.getByRole('button', { name: 'Aplicar Descuento' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(screen.getAllByTestId('total-usd').at(-1)).toHaveTextContent('0,00 USD');
  });

  it('20 % por Enter con la vista previa; Escape cierra sin cambiar', async () => {
    render(<Mostrador estado={conLinea} />);
    await userEvent.click(screen.getAllByRole('button', { name: 'Aplicar descuento a este producto' })[0]);
    let dialogo = within(screen.getByRole('dialog', { name: 'Aplicar Descuento' }));
    await userEvent.click(dialogo.getByRole('button', { name: '20%' }));
    expect(dialogo.getByTestId('total-resultante')).toHaveTextContent('$8,00 USD');
    await userEvent.type(dialogo.getByPlaceholderText('0'), '{Enter}');
    expect(screen.getAllByTestId('total-usd').at(-1)).toHaveTextContent('8,00 USD');

    await userEvent.click(screen.getAllByRole('button', { name: 'Aplicar descuento a este producto' })[0]);
    dialogo = within(screen.getByRole('dialog', { name: 'Aplicar Descuento' }));
    expect(dialogo.getByPlaceholderText('0')).toHaveValue('20');
    await userEvent.clear(dialogo.getByPlaceholderText('0'));
    await userEvent.type(dialogo.getByPlaceholderText('0'), '50{Escape}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(screen.getAllByTestId('total-usd').at(-1)).toHaveTextContent('8,00 USD');
  });

  it('a toda la orden: un porcentaje de más de 100 se guarda 100', async () => {
    let venta;
    render(<Mostrador estado={conLinea} alVenta={(v) => { venta = v; }} />);
    await userEvent.click(screen.getAllByRole('button', { name: 'Aplicar descuento a este producto' })[0]);
    const dialogo = within(screen.getByRole('dialog', { name: 'Aplicar Descuento' }));
    await userEvent.click(dialogo.getByRole('button', { name: '🌐 Toda la Orden' }));
    await userEvent.type(dialogo.getByPlaceholderText('0'), '150{Enter}');
    expect(venta.estado.descuentoGeneral).toEqual({ tipo: 'porcentaje', valor: 100 });
  });
});
