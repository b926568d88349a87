import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { useVenta } from '../venta/useVenta.js';
import PanelCarrito from '../venta/PanelCarrito.jsx';
import DialogosVenta from '../venta/DialogosVenta.jsx';
import DialogoBusquedaProductos, { PAUSA_FOCO_BUSQUEDA_MS } from './DialogoBusquedaProductos.jsx';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import { nada } from '../../core/puente/defectos.js';

const catalogo = [
  { producto_id: 'cafe', nombre: 'Café Negro', precio_venta: 1.5, codigo_barras: '7591', grupo_similar: 'Cafés', stock: 3, notas_preparacion: ['Sin azúcar', 'Doble'] },
  { producto_id: 'leche', nombre: 'Café con Leche', precio_venta: 1.504, codigo_barras: '7592', grupo_similar: ' cafés ', stock: 0 },
  { producto_id: 'capu', nombre: 'Capuchino', precio_venta: 3, codigo_barras: '7593', grupo_similar: 'Cafés' },
  { producto_id: 'queso', nombre: 'Queso Blanco', precio_venta: 8, codigo_barras: '12345' },
  { producto_id: 'letra', nombre: 'Pan Letra', precio_venta: 1, codigo_barras: '2A12345012500' },
  { producto_id: 'torta', nombre: 'Torta del Día', precio_venta: 4, codigo_barras: '555', precio_modificable: true },
];

afterEach(() => { cleanup(); vi.useRealTimers(); });

const OPERACIONES = { ImprimirPrecuenta: [nada] };

// The sale with its cart panel, the F3 dialog and the counter's dialogs.
function Mostrador({ estado, alVenta, mostrarAviso = vi.fn() }) {
  const venta = useVenta({ puente: {}, leerAjustes: vi.fn(), mostrarAviso, showToast: vi.fn() });
  const [buscar, setBuscar] = useState(Boolean(estado?.buscar));
  alVenta?.(venta);
  const [inicio] = useState(() => { venta.actualizar((s) => ({ ...s, cargando: false, catalogo, tasaOficial: 40, ...estado })); return true; });
  return inicio && (
    <ProveedorPuente operaciones={OPERACIONES}>
      <button type="button" onClick={() => setBuscar(true)}>F3 Buscar</button>
      <PanelCarrito venta={venta} rubro="restaurante" abrirDescuento={() => {}} />
      <DialogoBusquedaProductos abierto={buscar} onCerrar={() => setBuscar(false)} venta={venta} />
      <DialogosVenta venta={venta} />
    </ProveedorPuente>
  );
}

const lineas = () => within(screen.getByRole('list', { name: 'Líneas del carrito' }));
const dialogo = (nombre) => screen.getByRole('dialog', { name: nombre });
const campoBusqueda = () => screen.getByRole('textbox', { name: 'Buscar producto' });

async function abrirBusqueda() {
  await userEvent.click(screen.getByRole('button', { name: 'F3 Buscar' }));
  await vi.waitFor(() => expect(campoBusqueda()).toHaveFocus());
}

describe('Búsqueda de Productos (F3)', () => {
  it.each([
    ['un código pesado conocido lo agrega con su peso', '2012345012500', 'Queso Blanco', '1.25'],
    ['13 caracteres con letra segunda agregan el resultado elegido', '2A12345012500', 'Pan Letra', '1'],
    ['la consulta vacía lista todo y agrega el primero', '', 'Café Negro', '1'],
  ])('Enter: %s', async (_, consulta, nombre, cantidad) => {
    render(<Mostrador />);
    await abrirBusqueda();
    if (consulta === '') expect(within(dialogo('Búsqueda de Productos')).getAllByRole('option')).toHaveLength(catalogo.length);
    else await userEvent.type(campoBusqueda(), consulta);
    await userEvent.keyboard('{Enter}');
    expect(screen.queryByRole('dialog', { name: 'Búsqueda de Productos' })).not.toBeInTheDocument();
    const linea = lineas().getByText(nombre).closest('li');
    expect(within(linea).getByTestId('cantidad-linea')).toHaveTextContent(cantidad);
    expect(lineas().getAllByRole('listitem')).toHaveLength(1);
  });

  it('abre vacía con el primero elegido; flechas, clic y doble clic', async () => {
    render(<Mostrador />);
    await abrirBusqueda();
    const d = within(dialogo('Búsqueda de Productos'));
    expect(campoBusqueda()).toHaveValue('');
    expect(d.getAllByRole('option')[0]).toHaveAttribute('aria-selected', 'true');
    await userEvent.type(campoBusqueda(), 'cafes');
    // The group matches too, accent-folded.
    expect(d.getAllByRole('option').map((o) => o.textContent)).toEqual(['Café NegroCafés', 'Café con Leche cafés ', 'CapuchinoCafés']);
    await userEvent.keyboard('{ArrowDown}{ArrowDown}{ArrowDown}{ArrowUp}');
    expect(d.getByRole('option', { selected: true })).toHaveTextContent('Café con Leche');
    await userEvent.click(d.getByRole('option', { name: /Capuchino/ }));
    expect(d.getByRole('option', { selected: true })).toHaveTextContent('Capuchino');
    await userEvent.type(campoBusqueda(), 'zzz');
    expect(d.getByText('Sin resultados')).toBeInTheDocument();
    expect(d.getByRole('button', { name: 'Agregar a la orden' })).toBeDisabled();
    await userEvent.clear(campoBusqueda());
    await userEvent.dblClick(d.getByRole('option', { name: /Queso Blanco/ }));
    expect(lineas().getByText('Queso Blanco')).toBeInTheDocument();
    expect(screen.queryByRole('dialog', { name: 'Búsqueda de Productos' })).not.toBeInTheDocument();
  });

  it('el panel muestra precio en Bs, notas, alternativas e inventario; una alternativa se agrega con un clic', async () => {
    render(<Mostrador estado={{ tasaOficial: 1234.5 }} />);
    await abrirBusqueda();
    const panel = within(screen.getByRole('complementary', { name: 'Producto seleccionado' }));
    expect(panel.getByText('/ Bs 1.851,75')).toBeInTheDocument();
    expect(panel.getByText('Sin azúcar, Doble')).toBeInTheDocument();
    expect(panel.getByText('Productos Similares / Alternativas (2)')).toBeInTheDocument();
    expect(panel.getByText('Grupo: Cafés')).toBeInTheDocument();
    expect(panel.getByTestId('stock-producto')).toHaveTextContent('3');
    expect(panel.getByTestId('stock-producto')).toHaveClass('text-green-500');
    const alternativas = panel.getAllByTitle('Clic para agregar esta alternativa a la orden');
    expect(alternativas.map((b) => b.textContent)).toEqual(['Café con LecheStock: 0$1,50', 'CapuchinoStock: N/A$3,00']);
    await userEvent.click(alternativas[1]);
    expect(lineas().getByText('Capuchino')).toBeInTheDocument();
  });

  it('un catálogo grande pinta sólo las filas a la vista y las flechas llevan la elegida a ella', async () => {
    const grande = Array.from({ length: 5000 }, (_, i) => ({ producto_id: `g${i}`, nombre: `Producto ${i}`, precio_venta: 1, codigo_barras: `${i}` }));
    render(<Mostrador estado={{ catalogo: grande }} />);
    await abrirBusqueda();
    const d = within(dialogo('Búsqueda de Productos'));
    expect(d.getAllByRole('option').length).toBeLessThan(40);
    for (let i = 0; i < 30; i++) fireEvent.keyDown(campoBusqueda(), { key: 'ArrowDown' });
    expect(d.getByRole('option', { selected: true })).toHaveTextContent('Producto 30');
    expect(d.queryByRole('option', { name: 'Producto 0' })).not.toBeInTheDocument();
    await userEvent.keyboard('{Enter}');
    expect(lineas().getByText('Producto 30')).toBeInTheDocument();
  });

  it('la Escape y "Cancelar" cierran sin agregar', async () => {
    render(<Mostrador />);
    await abrirBusqueda();
    await userEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await abrirBusqueda();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(screen.getByText('No hay artículos')).toBeInTheDocument();
  });

  it('enfoca la consulta hacia los 100 ms de abrir', () => {
    vi.useFakeTimers();
    render(<Mostrador estado={{ buscar: true }} />);
    expect(campoBusqueda()).not.toHaveFocus();
    act(() => { vi.advanceTimersByTime(PAUSA_FOCO_BUSQUEDA_MS); });
    expect(campoBusqueda()).toHaveFocus();
  });

  it('las teclas escritas antes del foco llegan a la consulta en orden', () => {
    vi.useFakeTimers();
    render(<Mostrador estado={{ buscar: true }} />);
    for (const k of 'ju') fireEvent.keyDown(window, { key: k });
    fireEvent.keyDown(window, { key: 'Shift' });
    act(() => { vi.advanceTimersByTime(PAUSA_FOCO_BUSQUEDA_MS); });
    expect(campoBusqueda()).toHaveValue('ju');
    expect(campoBusqueda()).toHaveFocus();
  });
});

// A cart with a line of the given product, as the counter adds it.
async function conLinea(producto, estado) {
  let venta;
  render(<Mostrador estado={estado} alVenta={(v) => { venta = v; }} />);
  act(() => { venta.acciones.agregar(catalogo.find((p) => p.producto_id === producto)); });
  return () => venta;
}

describe('Cambiar por Producto Similar', () => {
  it('muestra cantidad, precio actual y la diferencia de cada alternativa; "Cambiar" sustituye sin repreciar', async () => {
    const venta = await conLinea('cafe');
    act(() => { venta().acciones.fijarCantidad('cafe', 2); });
    await userEvent.click(screen.getByTitle('Cambiar por producto similar (2 alternativas disponibles)'));
    const d = within(dialogo('Cambiar por Producto Similar'));
    expect(d.getByText('Sustituye en el carrito manteniendo la cantidad (2 unidades)')).toBeInTheDocument();
    expect(d.getByText('(Bs 60,00)')).toBeInTheDocument();
    expect(d.getAllByTestId('diferencia-precio').map((x) => x.textContent)).toEqual(['Mismo precio', '+$1,50']);
    expect(d.getByText('Agotado')).toBeInTheDocument();
    expect(d.queryByPlaceholderText('Buscar entre alternativas similares...')).not.toBeInTheDocument();
    await userEvent.click(d.getAllByRole('button', { name: 'Cambiar' })[1]);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    const linea = lineas().getByText('Capuchino').closest('li');
    expect(within(linea).getByTestId('cantidad-linea')).toHaveTextContent('2');
    expect(venta().estado.carrito[0]).toMatchObject({ producto_id: 'capu', cantidad: 2, precio_unitario: 3 });
  });

  it('"Ahorro" para una más barata, el filtro sólo con más de 3 y "Cerrar"', async () => {
    const extra = [1, 2, 3].map((i) => ({ producto_id: `te${i}`, nombre: `Té ${i}`, precio_venta: 0.75, codigo_barras: `88${i}`, grupo_similar: 'Cafés' }));
    const venta = await conLinea('capu', { catalogo: [...catalogo, ...extra] });
    act(() => { venta().acciones.abrirSimilares(venta().estado.carrito[0].id); });
    const d = within(dialogo('Cambiar por Producto Similar'));
    expect(d.getByText('Sustituye en el carrito manteniendo la cantidad (1 unidad)')).toBeInTheDocument();
    expect(d.getAllByTestId('diferencia-precio').at(-1)).toHaveTextContent('Ahorro -$2,25');
    await userEvent.type(d.getByPlaceholderText('Buscar entre alternativas similares...'), '882');
    expect(d.getAllByRole('button', { name: 'Cambiar' })).toHaveLength(1);
    await userEvent.type(d.getByPlaceholderText('Buscar entre alternativas similares...'), 'x');
    expect(d.getByText('No se encontraron alternativas disponibles')).toBeInTheDocument();
    await userEvent.click(d.getAllByRole('button', { name: 'Cerrar' }).at(-1));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    act(() => { venta().acciones.abrirSimilares(venta().estado.carrito[0].id); });
    expect(screen.getByPlaceholderText('Buscar entre alternativas similares...')).toHaveValue('');
  });

  it('un producto sin grupo no tiene alternativas', async () => {
    const venta = await conLinea('queso');
    act(() => { venta().acciones.abrirSimilares(venta().estado.carrito[0].id); });
    expect(within(dialogo('Cambiar por Producto Similar')).getByText('No se encontraron alternativas disponibles')).toBeInTheDocument();
  });
});

describe('precio tecleado en la línea', () => {
  it.each([
    ['0', '0,00', 'Precio manual'],
    ['6.25', '6,25', 'Precio manual'],
    ['abc', '4,00', null],
    ['-1', '4,00', null],
  ])('%j deja la línea a %s', async (texto, precio, insignia) => {
    const venta = await conLinea('torta', { listasPrecios: [{ id: 'l1', nombre: 'Mayor', porcentaje: 10 }] });
    await userEvent.click(screen.getByRole('button', { name: 'Editar precio' }));
    const campo = screen.getByRole('textbox', { name: 'Precio unitario' });
    await userEvent.clear(campo);
    await userEvent.type(campo, `${texto}{Enter}`);
    expect(screen.queryByRole('textbox', { name: 'Precio unitario' })).not.toBeInTheDocument();
    expect(lineas().getByText(`${precio} USD c/u`)).toBeInTheDocument();
    if (insignia) expect(lineas().getByText(insignia)).toBeInTheDocument();
    expect(venta().estado.carrito[0].precio_custom).toBe(insignia ? Number(texto) : null);
  });

  it('sólo las líneas de precio modificable tienen el botón, y la línea enviada conserva su precio', async () => {
    const venta = await conLinea('torta');
    act(() => {
      venta().actualizar((s) => ({ ...s, carrito: [{ ...s.carrito[0], impreso_cocina: true, ronda: 1 }] }));
      venta().acciones.agregar(catalogo.find((p) => p.producto_id === 'torta'));
      venta().acciones.agregar(catalogo.find((p) => p.producto_id === 'queso'));
    });
    expect(screen.getAllByRole('button', { name: 'Editar precio' })).toHaveLength(1);
    await userEvent.click(screen.getByRole('button', { name: 'Editar precio' }));
    const campo = screen.getByRole('textbox', { name: 'Precio unitario' });
    await userEvent.clear(campo);
    await userEvent.type(campo, '2.5');
    fireEvent.blur(campo);
    expect(venta().estado.carrito.map((l) => l.precio_unitario)).toEqual([4, 2.5, 8]);
  });
});

describe('nota de la línea', () => {
  const abrirNota = async (i = 0) => {
    await userEvent.click(lineas().getAllByRole('button', { name: 'Agregar o editar nota del producto' })[i]);
    return within(screen.getByRole('dialog'));
  };

  it('abre con el comentario y sus textos, alterna y confirma en cada línea del producto', async () => {
    const venta = await conLinea('cafe');
    act(() => {
      venta().actualizar((s) => ({ ...s, carrito: [{ ...s.carrito[0], impreso_cocina: true, ronda: 1 }] }));
      venta().acciones.agregar(catalogo[0]);
    });
    const d = await abrirNota(1);
    expect(dialogo('Nota: Café Negro')).toBeInTheDocument();
    expect(d.getByText('Instrucciones de preparación / comanda')).toBeInTheDocument();
    expect(d.getByText('Comentarios predeterminados del producto:')).toBeInTheDocument();
    expect(d.getByText('Modalidad de consumo:')).toBeInTheDocument();
    const nota = d.getByRole('textbox', { name: 'Nota' });
    expect(nota).toHaveAttribute('placeholder', 'Escribe comentarios, modificaciones o notas... (Enter para escribir abajo, Ctrl+Enter para confirmar)');
    expect(nota).toHaveValue('Sin azúcar\nDoble');
    expect(d.getByRole('group', { name: 'Comentarios predeterminados del producto' }).textContent).toBe('✓Sin azúcar✓Doble');
    await userEvent.click(d.getByRole('button', { name: 'Doble' }));
    expect(d.getByRole('group', { name: 'Comentarios predeterminados del producto' }).textContent).toBe('✓Sin azúcar+Doble');
    await userEvent.click(d.getByRole('button', { name: 'Comer aquí' }));
    await userEvent.click(d.getByRole('button', { name: 'Para llevar' }));
    expect(nota).toHaveValue('Sin azúcar\nPara llevar');
    expect(d.getByRole('button', { name: 'Para llevar' })).toHaveAttribute('aria-pressed', 'true');
    expect(d.getByRole('button', { name: 'Comer aquí' })).toHaveAttribute('aria-pressed', 'false');
    await userEvent.click(d.getByRole('button', { name: 'Confirmar Nota' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(venta().estado.carrito.map((l) => l.comentario)).toEqual(['Sin azúcar\nPara llevar', 'Sin azúcar\nPara llevar']);
  });

  it.each([
    ['"Para llevar" sobre "Comer aquí" lo reemplaza', 'Sin hielo\nComer aquí', 'Para llevar', 'Sin hielo\nPara llevar'],
    ['"Comer aquí" sobre "Para llevar" lo reemplaza', 'Para llevar', 'Comer aquí', 'Comer aquí'],
    ['un comentario ya presente se quita', 'Sin azúcar\nDoble', 'Doble', 'Sin azúcar'],
    ['un texto vacío queda en la opción sola', '  ', 'Sin azúcar', 'Sin azúcar'],
    ['uno ausente se agrega en su línea', '  Sin hielo  ', 'Doble', 'Sin hielo\nDoble'],
  ])('alternar: %s', async (_, inicial, boton, final) => {
    const venta = await conLinea('cafe');
    act(() => { venta().actualizar((s) => ({ ...s, carrito: [{ ...s.carrito[0], comentario: inicial }] })); });
    const d = await abrirNota();
    await userEvent.click(d.getByRole('button', { name: boton }));
    expect(d.getByRole('textbox', { name: 'Nota' })).toHaveValue(final);
  });

  it.each([
    ['una lista', ['Sin sal', ' Bien cocido ', '']],
    ['una lista JSON en texto', '["Sin sal", "Bien cocido"]'],
    ['texto separado por comas', 'Sin sal, Bien cocido'],
  ])('los comentarios del producto salen de %s; "+ Seleccionar todas" agrega los que faltan', async (_, notas) => {
    const venta = await conLinea('queso');
    act(() => { venta().actualizar((s) => ({ ...s, catalogo: s.catalogo.map((p) => (p.producto_id === 'queso' ? { ...p, notas_preparacion: notas } : p)) })); });
    const d = await abrirNota();
    expect(d.getByRole('group', { name: 'Comentarios predeterminados del producto' }).textContent).toBe('+Sin sal+Bien cocido');
    await userEvent.click(d.getByRole('button', { name: 'Bien cocido' }));
    await userEvent.click(d.getByRole('button', { name: 'Para llevar' }));
    await userEvent.click(d.getByRole('button', { name: '+ Seleccionar todas' }));
    expect(d.getByRole('textbox', { name: 'Nota' })).toHaveValue('Bien cocido\nPara llevar\nSin sal');
  });

  it('un producto sin comentarios no muestra la sección; Enter escribe abajo y Ctrl+Enter confirma', async () => {
    const venta = await conLinea('queso');
    const d = await abrirNota();
    expect(d.queryByText('Comentarios predeterminados del producto:')).toBeNull();
    expect(d.queryByRole('button', { name: '+ Seleccionar todas' })).toBeNull();
    const nota = d.getByRole('textbox', { name: 'Nota' });
    await userEvent.type(nota, 'Rallado{Enter}Poco');
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    await userEvent.keyboard('{Control>}{Enter}{/Control}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(venta().estado.carrito[0].comentario).toBe('Rallado\nPoco');
  });

  it('Ctrl+Enter confirma también con el foco en un comentario recién pulsado', async () => {
    const venta = await conLinea('queso');
    const d = await abrirNota();
    await userEvent.click(d.getByRole('button', { name: 'Para llevar' }));
    await userEvent.keyboard('{Control>}{Enter}{/Control}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(venta().estado.carrito[0].comentario).toBe('Para llevar');
  });

  it('"Cancelar" no toca el comentario', async () => {
    const venta = await conLinea('queso');
    const d = await abrirNota();
    await userEvent.click(d.getByRole('button', { name: 'Para llevar' }));
    expect(d.getByRole('textbox', { name: 'Nota' })).toHaveValue('Para llevar');
    await userEvent.click(d.getByRole('button', { name: 'Cancelar' }));
    expect(venta().estado.carrito[0].comentario).toBe('');
  });
});
