import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import { EVENTO_CONFIRMAR } from '../../core/dialogos/confirmar.js';
import orders from '../index.js';
import PestanaEstaciones from './PestanaEstaciones.jsx';

const copia = (v) => JSON.parse(JSON.stringify(v));

// A small back end: the stations, categories and products as stored.
function backEnd() {
  const db = {
    estaciones: [
      { id: 'p', nombre: 'Cocina', impresora: 'Cocina-80', tipo_impresora: 'windows', papel: '80mm', tamano_fuente: 100, copias: 1, es_principal: true, activa: true },
      { id: 'b', nombre: 'Barra', impresora: 'Barra-58', tipo_impresora: 'windows', papel: '80mm', tamano_fuente: 100, copias: 1, es_principal: false, activa: true, categorias_ids: ['beb'] },
    ],
    categorias: [
      { id: 'beb', nombre: 'Bebidas', estacion_id: 'b', separa_comanda: false },
      { id: 'pla', nombre: 'Platos', estacion_id: '', separa_comanda: false },
    ],
    pantallas: [],
    productos: [
      { id: 'x1', nombre: 'Café con leche', categoria_id: 'beb', categoria_nombre: 'Bebidas', estacion_id: '', estacion_efectiva_id: 'b' },
      { id: 'x2', nombre: 'Arepa', categoria_id: 'pla', categoria_nombre: 'Platos', estacion_id: '', estacion_efectiva_id: 'p' },
    ],
  };
  const App = {
    GetEstacionesImpresion: vi.fn(async () => copia(db.estaciones)),
    GetCategoriasParaEstaciones: vi.fn(async () => copia(db.categorias)),
    GetPantallasDigitales: vi.fn(async () => copia(db.pantallas)),
    GetProductosParaEstaciones: vi.fn(async () => copia(db.productos)),
    SaveEstacionImpresion: vi.fn(async (e) => {
      const i = db.estaciones.findIndex((s) => s.id === e.id);
      if (i >= 0) db.estaciones[i] = copia(e);
      else db.estaciones.push({ ...copia(e), id: `est_${db.estaciones.length}` });
    }),
    DeleteEstacionImpresion: vi.fn(async () => {}),
    AsignarEstacionACategoria: vi.fn(async () => {}),
    SetCategoriaSeparaComanda: vi.fn(async () => {}),
    AsignarEstacionAProducto: vi.fn(async () => {}),
    TestImpresoraEstacion: vi.fn(async () => {}),
  };
  return { db, App };
}

let be;
let toasts;

function Anfitrion(props) {
  const [estaciones, setEstaciones] = useState([]);
  const [cocina, setCocina] = useState('');
  return (
    <>
      <output aria-label="impresora de cocina">{cocina}</output>
      <PestanaEstaciones estaciones={estaciones} setEstaciones={setEstaciones} impresoras={['Cocina-80', 'Barra-58']}
        configuracion={{ copiasCocina: 2 }} setImpresoraCocina={setCocina} showToast={(...t) => { toasts.push(t); return toasts.length; }} dismiss={() => {}} {...props} />
    </>
  );
}

async function abrir(app = be.App) {
  window.tarvo = { App: app };
  render(<ProveedorPuente operaciones={orders.operaciones}><Anfitrion /></ProveedorPuente>);
  await waitFor(() => expect(screen.queryByText('Cargando estaciones de impresión...')).toBeNull());
}

const tarjeta = (nombre) => screen.getByRole('article', { name: `Estación ${nombre}` });
const mensajes = () => toasts.map((t) => t[0]);

beforeEach(() => { be = backEnd(); toasts = []; });
afterEach(() => { cleanup(); delete window.tarvo; });

describe('PestanaEstaciones', () => {
  it('carga las tres listas a la vez y muestra la principal primero', async () => {
    be.App.GetPantallasDigitales.mockRejectedValue(new Error('sin nube'));
    await abrir();
    expect(screen.getAllByRole('article').map((a) => a.getAttribute('aria-label'))).toEqual(['Estación Cocina', 'Estación Barra']);
    expect(within(tarjeta('Cocina')).getByText('Estación Principal')).toBeTruthy();
    expect(within(tarjeta('Barra')).getByRole('button', { name: /Bebidas/, pressed: true })).toBeTruthy();
  });

  it.each([
    [[], 'No hay estaciones configuradas.'],
    [null, 'No hay estaciones configuradas.'],
  ])('lista %j: estado vacío', async (lista, texto) => {
    be.App.GetEstacionesImpresion.mockResolvedValue(lista);
    await abrir();
    expect(screen.getByText(texto)).toBeTruthy();
  });

  it.each([
    ['lista vacía: principal', [], true],
    ['con estaciones: no', null, false],
  ])('la estación creada: %s', async (_, lista, principal) => {
    if (lista) be.db.estaciones = lista;
    await abrir();
    const user = userEvent.setup();
    await user.click(screen.getAllByRole('button', { name: /Nueva Estación|Crear primera estación/ })[0]);
    const dialogo = screen.getByRole('dialog');
    expect(within(dialogo).getByLabelText('Nombre de la Estación / Área *')).toBe(document.activeElement);
    expect(within(dialogo).getByLabelText('Salida asignada (Impresora de Windows o Pantalla KDS)').value).toBe('Cocina-80');
    await user.clear(within(dialogo).getByLabelText('Nombre de la salida'));
    await user.type(within(dialogo).getByLabelText('Nombre de la salida'), 'Horno');
    await user.type(within(dialogo).getByLabelText('Nombre de la Estación / Área *'), 'Parrilla{Enter}');
    await waitFor(() => expect(be.App.SaveEstacionImpresion).toHaveBeenCalledTimes(1));
    expect(be.App.SaveEstacionImpresion.mock.calls[0][0]).toMatchObject({
      id: '', nombre: 'Parrilla', impresora: 'pantalla:Horno', tipo_impresora: 'pantalla', papel: '80mm', copias: 2, es_principal: principal, activa: true,
    });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(mensajes()).toContain('Estación "Parrilla" creada exitosamente');
  });

  it('pausar guarda al momento; papel y copias esperan a Guardar', async () => {
    await abrir();
    const user = userEvent.setup();
    const barra = tarjeta('Barra');
    await user.selectOptions(within(barra).getByLabelText('Ancho papel'), '58mm');
    await user.click(within(barra).getByRole('button', { name: 'Más copias' }));
    expect(be.App.SaveEstacionImpresion).not.toHaveBeenCalled();
    await user.click(within(barra).getByRole('switch'));
    await waitFor(() => expect(be.App.SaveEstacionImpresion).toHaveBeenCalledTimes(1));
    expect(be.App.SaveEstacionImpresion.mock.calls[0][0]).toMatchObject({ id: 'b', activa: false, papel: '58mm', copias: 2 });
    await waitFor(() => expect(within(tarjeta('Barra')).getByText('Pausada')).toBeTruthy());
  });

  it('un guardado recarga la lista y descarta lo no guardado de otras tarjetas', async () => {
    await abrir();
    const user = userEvent.setup();
    await user.selectOptions(within(tarjeta('Cocina')).getByLabelText('Modo impresión'), 'escpos');
    await user.click(within(tarjeta('Barra')).getByRole('button', { name: 'Guardar' }));
    await waitFor(() => expect(be.App.GetEstacionesImpresion).toHaveBeenCalledTimes(2));
    await waitFor(() => expect(within(tarjeta('Cocina')).getByLabelText('Modo impresión').value).toBe('windows'));
    expect(mensajes()).toContain('Estación "Barra" guardada');
  });

  it('un guardado de la principal pone su impresora en la de cocina', async () => {
    await abrir();
    await userEvent.setup().selectOptions(within(tarjeta('Cocina')).getByLabelText('Salida de Cocina'), 'Barra-58');
    await waitFor(() => expect(screen.getByLabelText('impresora de cocina').textContent).toBe('Barra-58'));
  });

  it('un nombre vaciado no guarda al salir y avisa con Enter', async () => {
    await abrir();
    const user = userEvent.setup();
    const campo = within(tarjeta('Barra')).getByLabelText('Nombre de la Estación / Área:');
    await user.clear(campo);
    await user.tab();
    expect(be.App.SaveEstacionImpresion).not.toHaveBeenCalled();
    expect(toasts).toEqual([]);
    await user.type(campo, '{Enter}');
    expect(toasts).toEqual([['El nombre de la estación no puede estar vacío', 'error']]);
    expect(be.App.SaveEstacionImpresion).not.toHaveBeenCalled();
  });

  it('una categoría ruteada a otra estación se mueve sin recargar', async () => {
    await abrir();
    await userEvent.setup().click(within(tarjeta('Cocina')).getByRole('button', { name: /Bebidas/ }));
    await waitFor(() => expect(within(tarjeta('Cocina')).getByRole('button', { name: /Bebidas/, pressed: true })).toBeTruthy());
    expect(be.App.AsignarEstacionACategoria).toHaveBeenCalledWith('beb', 'p');
    expect(within(tarjeta('Barra')).getByRole('button', { name: /Bebidas/, pressed: false }).title).toBe('Actualmente en: Cocina. Clic para mover aquí.');
    expect(be.App.GetEstacionesImpresion).toHaveBeenCalledTimes(1);
    expect(toasts).toContainEqual(['Categoría reasignada', 'success', 1500]);
  });

  it.each([
    [[], ['No se detectaron pantallas adicionales abiertas en este momento', 'info', 2200]],
    [[{ nombre: 'Sala', tipo_estacion: 'BARRA' }], ['1 pantalla digital detectada', 'success', 2200]],
    [[{ nombre: 'A' }, { nombre: 'B' }, { nombre: 'C' }], ['3 pantallas digitales detectadas', 'success', 2200]],
  ])('buscar pantallas con %j', async (pantallas, aviso) => {
    await abrir();
    be.db.pantallas = pantallas;
    await userEvent.setup().click(screen.getByRole('button', { name: 'Buscar pantallas' }));
    await waitFor(() => expect(toasts).toContainEqual(aviso));
  });

  it.each([
    ['pantalla', 'pantalla:Sala', 'windows', 'pantalla', 'Comanda de prueba enviada a la pantalla "Sala"'],
    ['antigua pantalla ahora impresora', 'Barra-58', 'pantalla', 'windows', null],
    ['impresora', 'Barra-58', 'escpos', 'escpos', 'Página de prueba enviada a "Barra" (Barra-58)'],
  ])('probar %s: guarda antes con su tipo', async (_, impresora, tipo, tipoGuardado, aviso) => {
    be.db.estaciones[1] = { ...be.db.estaciones[1], impresora, tipo_impresora: tipo };
    await abrir();
    const user = userEvent.setup();
    let terminar;
    be.App.TestImpresoraEstacion.mockImplementation(() => new Promise((r) => { terminar = r; }));
    const boton = within(tarjeta('Barra')).getByRole('button', { name: /Probar Pantalla|Página de prueba/ });
    await user.click(boton);
    await waitFor(() => expect(be.App.TestImpresoraEstacion).toHaveBeenCalledTimes(1));
    expect(boton.textContent).toBe('Enviando prueba...');
    fireEvent.click(boton);
    await act(async () => terminar());
    expect(be.App.TestImpresoraEstacion).toHaveBeenCalledTimes(1);
    expect(be.App.SaveEstacionImpresion).toHaveBeenCalledTimes(1);
    expect(be.App.SaveEstacionImpresion.mock.calls[0][0].tipo_impresora).toBe(tipoGuardado);
    expect(be.App.TestImpresoraEstacion).toHaveBeenCalledWith('b');
    if (aviso) await waitFor(() => expect(toasts).toContainEqual([aviso, 'success']));
  });

  it('un fallo de prueba se muestra 5 s', async () => {
    be.App.TestImpresoraEstacion.mockRejectedValue(new Error("la estación 'Barra' no tiene una impresora seleccionada"));
    await abrir();
    await userEvent.setup().click(within(tarjeta('Barra')).getByRole('button', { name: 'Página de prueba' }));
    await waitFor(() => expect(toasts).toContainEqual(["Error en prueba: la estación 'Barra' no tiene una impresora seleccionada", 'error', 5000]));
  });

  it.each([
    ['el texto escrito', 'pantalla:Sala', [], 'pantalla:Sala'],
    ['la primera pantalla listada', 'Barra-58', [{ nombre: 'Tele', tipo_estacion: 'BARRA' }], 'pantalla:Tele'],
    ['KDS y el nombre', 'Barra-58', [], 'pantalla:KDS Barra'],
  ])('Usar Pantalla KDS nombra %s', async (_, impresora, pantallas, guardada) => {
    be.db.estaciones[1].impresora = impresora;
    be.db.pantallas = pantallas;
    await abrir();
    await userEvent.setup().click(within(tarjeta('Barra')).getByRole('button', { name: 'Usar Pantalla KDS' }));
    await waitFor(() => expect(be.App.SaveEstacionImpresion).toHaveBeenCalledTimes(1));
    expect(be.App.SaveEstacionImpresion.mock.calls[0][0]).toMatchObject({ impresora: guardada, tipo_impresora: 'pantalla' });
  });

  it('el panel de productos busca sin acentos y asigna un destino', async () => {
    await abrir();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: /Personalizar productos individuales/ }));
    await screen.findByText('Arepa');
    await user.type(screen.getByLabelText('Buscar producto'), ' CAFE ');
    expect(screen.queryByText('Arepa')).toBeNull();
    const destino = screen.getByLabelText('Destino de Café con leche');
    // Until it is reached the selector holds only the inherited choice.
    expect(within(destino).getAllByRole('option').map((o) => o.textContent)).toEqual(['Heredar de categoría (Barra)']);
    act(() => destino.focus());
    expect(within(destino).getAllByRole('option').map((o) => o.textContent)).toEqual(['Heredar de categoría (Barra)', 'Cocina (Principal)', 'Barra']);
    await user.selectOptions(destino, 'p');
    await waitFor(() => expect(toasts).toContainEqual(['Destino de producto actualizado', 'success', 1500]));
    expect(be.App.AsignarEstacionAProducto).toHaveBeenCalledWith('x1', 'p');
    expect(screen.getByLabelText('Destino de Café con leche').value).toBe('p');
    await user.selectOptions(screen.getByLabelText('Filtrar por categoría'), 'pla');
    await waitFor(() => expect(be.App.GetProductosParaEstaciones).toHaveBeenLastCalledWith('pla'));
  });

  it('un catálogo largo dibuja solo las filas a la vista y la búsqueda alcanza la última', async () => {
    be.db.productos = Array.from({ length: 500 }, (_, i) => (
      { id: `n${i}`, nombre: `Plato ${i}`, categoria_id: 'pla', categoria_nombre: 'Platos', estacion_id: '', estacion_efectiva_id: 'p' }));
    await abrir();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: /Personalizar productos individuales/ }));
    await screen.findByText('Plato 0');
    expect(screen.getAllByLabelText(/^Destino de /).length).toBeLessThan(50);
    expect(screen.queryByText('Plato 499')).toBeNull();
    await user.type(screen.getByLabelText('Buscar producto'), '499');
    expect(screen.getAllByLabelText(/^Destino de /).map((s) => s.getAttribute('aria-label'))).toEqual(['Destino de Plato 499']);
  });

  it('eliminar: la principal se niega; otra pide confirmación de peligro', async () => {
    await abrir();
    const pedidas = [];
    const oir = (e) => { pedidas.push(e.detail); e.detail.resolver(true); };
    window.addEventListener(EVENTO_CONFIRMAR, oir);
    await userEvent.setup().click(within(tarjeta('Barra')).getByRole('button', { name: 'Eliminar estación' }));
    await waitFor(() => expect(be.App.DeleteEstacionImpresion).toHaveBeenCalledWith('b'));
    window.removeEventListener(EVENTO_CONFIRMAR, oir);
    expect(pedidas[0]).toMatchObject({
      titulo: 'Eliminar Estación', tipo: 'peligro', textoConfirmar: 'Eliminar', textoCancelar: 'Cancelar',
      mensaje: '¿Estás seguro de eliminar la estación "Barra"?\n\nSus productos se imprimirán en la estación principal.',
    });
    expect(within(tarjeta('Cocina')).queryByRole('button', { name: 'Eliminar estación' })).toBeNull();
  });

  it('sin las operaciones: listas vacías y "no disponible"', async () => {
    await abrir({});
    expect(screen.getByText('No hay estaciones configuradas.')).toBeTruthy();
    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Crear primera estación' }));
    await user.type(screen.getByLabelText('Nombre de la Estación / Área *'), 'Barra');
    await user.click(screen.getByRole('button', { name: 'Crear Estación' }));
    await waitFor(() => expect(mensajes()).toContain('Error al crear estación: SaveEstacionImpresion no disponible'));
    act(() => {});
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
  });
});
