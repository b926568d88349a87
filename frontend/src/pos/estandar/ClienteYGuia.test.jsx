import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { useVenta } from '../venta/useVenta.js';
import EntradaCliente from '../venta/EntradaCliente.jsx';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import { nada } from '../../core/puente/defectos.js';
import { buscarObjetivo } from '../../core/tour/objetivo.js';
import { MODULOS_GUIA } from '../guia.js';
import ModoEstandar from './ModoEstandar.jsx';

const catalogo = [{ producto_id: 'p1', nombre: 'Café Negro', precio_venta: 1.5, codigo_barras: '7591' }];
const listasPrecios = [
  { id: 'l1', nombre: 'Mayorista', estado_activo: true },
  { id: 'l2', nombre: 'Vieja', estado_activo: false },
];
const ana = { clienteId: 'c1', clienteNombre: 'Ana', clienteDocumento: 'V1', listasPrecios };

// jsdom lays nothing out: every element counts as displayed for the tour.
const offsetParentOriginal = Object.getOwnPropertyDescriptor(HTMLElement.prototype, 'offsetParent');
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, 'offsetParent', { configurable: true, get() { return document.body; } });
});
afterAll(() => {
  if (offsetParentOriginal) Object.defineProperty(HTMLElement.prototype, 'offsetParent', offsetParentOriginal);
});
beforeEach(() => localStorage.clear());
afterEach(cleanup);

function Mostrador({ estado, alVenta }) {
  const venta = useVenta({ puente: {}, leerAjustes: vi.fn(), mostrarAviso: vi.fn(), showToast: vi.fn() });
  alVenta?.(venta);
  const [inicio] = useState(() => { venta.actualizar((s) => ({ ...s, cargando: false, catalogo, metodos: ['Efectivo USD'], ...estado })); return true; });
  return inicio && <ModoEstandar venta={venta} diseno="estandar" rubro="general" abrirDialogo={vi.fn()} />;
}

function montar(estado) {
  let venta;
  render(<ProveedorPuente operaciones={{ ImprimirPrecuenta: [nada] }}><Mostrador estado={estado} alVenta={(v) => { venta = v; }} /></ProveedorPuente>);
  return () => venta;
}

// The grid's entry, as the visual counter shows it.
function entradaDelMostrador(estado) {
  const venta = { estado: { listasPrecios: [], listaClienteId: '', clienteId: '', clienteNombre: '', clienteDocumento: '', clienteTelefono: '', ...estado }, acciones: {}, campoCliente: { current: null } };
  render(<EntradaCliente venta={venta} onGuardar={vi.fn()} />);
}

const opciones = (select) => within(select).getAllByRole('option').map((o) => o.textContent);
const buscador = () => screen.getByPlaceholderText('Buscar producto por nombre o escanear código de barras...');

describe('la entrada del cliente', () => {
  it.each([
    ['el diseño estándar', montar, 'Cédula / RIF (F6)...', 'Tarifa predeterminada del cliente', 'Precio Base'],
    ['la cuadrícula', entradaDelMostrador, 'Cédula / RIF...', 'Tarifa predeterminada asignada a este cliente', 'Precio Base (Estándar)'],
  ])('en %s lleva sus propios textos', (_, mostrar, documento, titulo, base) => {
    mostrar({ listasPrecios });
    expect(screen.getByPlaceholderText(documento)).toBeInTheDocument();
    cleanup();
    mostrar(ana);
    expect(opciones(screen.getByTitle(titulo))).toEqual([base, 'Mayorista']);
    expect(screen.getByText('Tarifa fija', { exact: false })).toBeInTheDocument();
  });

  it('F6 en la búsqueda lleva al documento; al modificar, " Tarifa cliente" ofrece el precio base estándar', async () => {
    const venta = montar({ ...ana, carrito: [] });
    act(() => venta().acciones.entrarEdicion());
    await userEvent.click(buscador());
    await userEvent.keyboard('{F6}');
    expect(screen.getByPlaceholderText('Cédula / RIF (F6)...')).toHaveFocus();
    expect(opciones(screen.getByTitle('Tarifa del cliente'))).toEqual(['Precio Base (Estándar)', 'Mayorista']);
  });

  it('la tarifa fija elegida pasa por la acción del cliente del mostrador', () => {
    const venta = montar(ana);
    const elegir = vi.spyOn(venta().acciones, 'elegirListaCliente').mockImplementation(() => {});
    // The spy is read on the next render.
    act(() => venta().actualizar((s) => ({ ...s })));
    fireEvent.change(screen.getByTitle('Tarifa predeterminada del cliente'), { target: { value: 'l1' } });
    expect(elegir).toHaveBeenCalledWith('l1');
  });
});

describe('la guía del punto de venta sobre este diseño', () => {
  const pasos = Object.fromEntries(MODULOS_GUIA.find((m) => m.id === 'catalogo').steps.map((p) => [p.id, p.targetSelector]));
  const objetivo = (id) => buscarObjetivo(pasos[id]);

  it('cada paso señala una pieza del diseño estándar', () => {
    montar({ carrito: [] });
    expect(objetivo('cat-search')).toBe(buscador());
    expect(objetivo('cat-grid')).toBe(screen.getByTitle('Todos los productos (*)').parentElement);
    expect(objetivo('cat-carrito')).toHaveTextContent('Artículos en orden: 0');
  });

  it('con sugerencias abiertas, el catálogo es su lista', async () => {
    montar({ carrito: [] });
    await userEvent.type(buscador(), 'cafe');
    expect(objetivo('cat-grid')).toBe(screen.getByRole('listbox', { name: 'Sugerencias' }));
  });
});
