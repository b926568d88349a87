// The back end's events on the assembled main screen: the waiters' three
// and, for every one of the eight, a single listener.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, getDefaultNormalizer, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import PantallaPrincipal from './PantallaPrincipal.jsx';
import { ProveedorAjustes } from '../core/ajustes/ProveedorAjustes.jsx';

const EVENTOS = ['comanda_recibida', 'mesas_actualizadas', 'alerta_pago', 'precuenta_impresa_remota',
  'tasa_actualizada', 'datos_sincronizados', 'update_available', 'error_impresion'];

const enlazado = {};
const puente = {
  GetConfig: vi.fn(),
  SaveConfigApariencia: vi.fn(),
  CheckForUpdates: vi.fn(),
  SetModoReposo: vi.fn(),
  ProcesarComandasEnVivo: vi.fn(),
  get isAvailable() { return true; },
  ObtenerCatalogo: vi.fn(),
  ObtenerListasPrecios: vi.fn(),
  ObtenerMetodosPago: vi.fn(),
  ObtenerCuentasAbiertas: vi.fn(),
};
vi.mock('../core/puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente }));

// The bridge's event stream: every listener registered and still on.
let oyentes;
const emitir = (nombre, datos) => act(() => { for (const fn of oyentes.get(nombre) ?? []) fn(datos); });
const cuantos = () => Object.fromEntries(EVENTOS.map((n) => [n, oyentes.get(n)?.size ?? 0]));

beforeEach(() => {
  oyentes = new Map();
  const on = vi.fn((n, fn) => {
    if (!oyentes.has(n)) oyentes.set(n, new Set());
    oyentes.get(n).add(fn);
    return () => oyentes.get(n).delete(fn);
  });
  window.tarvo = { App: enlazado, eventos: { on } };
  enlazado.ObtenerAlertasPago = vi.fn().mockResolvedValue([]);
  puente.GetConfig.mockResolvedValue({ tasa_bcv_nube: 40, puntos_ajuste: 0, sede_id: 'sede-1' });
  puente.CheckForUpdates.mockResolvedValue({ has_update: false });
  puente.SetModoReposo.mockResolvedValue(undefined);
  puente.ObtenerCatalogo.mockResolvedValue([]);
  puente.ObtenerListasPrecios.mockResolvedValue([]);
  puente.ObtenerMetodosPago.mockResolvedValue(['Efectivo']);
  puente.ObtenerCuentasAbiertas.mockResolvedValue([]);
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  localStorage.clear();
  delete window.tarvo;
});

const montar = async () => {
  render(<ProveedorAjustes><div id="App"><PantallaPrincipal /></div></ProveedorAjustes>);
  await waitFor(() => expect(enlazado.ObtenerAlertasPago).toHaveBeenCalled());
};
const pausa = () => act(() => new Promise((r) => setTimeout(r, 30)));
const recargasCuentas = () => puente.ObtenerCuentasAbiertas.mock.calls.length;
const botonAlertas = () => screen.queryByRole('button', { name: /^Alertas de pago/ });

describe('eventos del back end en la pantalla principal', () => {
  it('cada uno de los ocho tiene un solo oyente, también tras cambiar de vista', async () => {
    await montar();
    const uno = Object.fromEntries(EVENTOS.map((n) => [n, 1]));
    expect(cuantos()).toEqual(uno);
    await userEvent.click(screen.getByRole('button', { name: /^Mesas/ }));
    await userEvent.click(screen.getByRole('button', { name: /^Catálogo/ }));
    expect(cuantos()).toEqual(uno);
  });

  it('dos alerta_pago con el mismo id dejan una, la más nueva, primera; y recargan las cuentas', async () => {
    await montar();
    const antes = recargasCuentas();
    emitir('alerta_pago', { id: 'a1', mesa: '4', mesero: 'Luis', cliente: '', metodo_pago_sugerido: 'Zelle' });
    emitir('alerta_pago', { id: 'a2', mesa: '7', mesero: 'Ana', cliente: '', metodo_pago_sugerido: '' });
    emitir('alerta_pago', { id: 'a1', mesa: '4', mesero: 'Luis', cliente: 'Pedro', metodo_pago_sugerido: 'Pago Móvil' });
    expect(botonAlertas()).toHaveAccessibleName('Alertas de pago: 2');
    await waitFor(() => expect(recargasCuentas()).toBe(antes + 3));
    await userEvent.click(botonAlertas());
    const tarjetas = within(screen.getByRole('list', { name: 'Alertas de pago' })).getAllByRole('listitem');
    expect(tarjetas.map((t) => t.querySelector('p').textContent)).toEqual(['Mesa 4 — Luis', 'Mesa 7 — Ana']);
    expect(tarjetas[0]).toHaveTextContent('Método sugerido: Pago Móvil');
  });

  it('una carga completa sin alertas conserva las que llegaron por evento', async () => {
    await montar();
    emitir('alerta_pago', { id: 'a1', mesa: '4', mesero: 'Luis' });
    const antes = enlazado.ObtenerAlertasPago.mock.calls.length;
    emitir('datos_sincronizados', '');
    await waitFor(() => expect(enlazado.ObtenerAlertasPago.mock.calls.length).toBe(antes + 1));
    expect(botonAlertas()).toHaveAccessibleName('Alertas de pago: 1');
  });

  it.each([
    ['Sovantela por el mesero, en el catálogo: su aviso y recarga', false,
      { mesa_identificador: '12', mesero_nombre: 'Repartidor SoVaNtElA', cliente_nombre: 'Ana' }, '📦 Nuevo pedido de Sovantela: 12 (Ana)', 1],
    ['Sovantela por la bandera, sin cliente', false,
      { es_sovantela: true, mesa_identificador: 'Delivery 3' }, '📦 Nuevo pedido de Sovantela: Delivery 3 ()', 1],
    ['una comanda común en el catálogo: su aviso, sin recarga', false,
      { mesa_identificador: '5', mesero_nombre: 'Luis' }, '🍽️ Comanda recibida: Mesa 5 - Luis', 0],
    ['una comanda común en "mesas": recarga', true,
      { mesa_identificador: '5', mesero_nombre: 'Luis' }, '🍽️ Comanda recibida: Mesa 5 - Luis', 1],
    ['sin datos', false, null, '🍽️ Comanda recibida: Mesa  - ', 0],
  ])('comanda_recibida: %s', async (_, enMesas, datos, aviso, recargas) => {
    await montar();
    if (enMesas) await userEvent.click(screen.getByRole('button', { name: /^Mesas/ }));
    await pausa();
    const antes = recargasCuentas();
    emitir('comanda_recibida', datos);
    // Missing values print as empty text: the blanks stay.
    expect(await screen.findByText(aviso, { normalizer: getDefaultNormalizer({ trim: false, collapseWhitespace: false }) })).toBeInTheDocument();
    await pausa();
    expect(recargasCuentas()).toBe(antes + recargas);
  });

  it.each([
    [{}, '🧾 Precuenta impresa: Mesa (Mesero)'],
    [{ mesa: 'Terraza 2', mesero: 'Carla' }, '🧾 Precuenta impresa: Terraza 2 (Carla)'],
  ])('precuenta_impresa_remota %j', async (datos, aviso) => {
    await montar();
    emitir('precuenta_impresa_remota', datos);
    expect(await screen.findByText(aviso)).toBeInTheDocument();
  });
});
