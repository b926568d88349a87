import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { ProveedorPuente } from '../core/puente/usePuenteApp.js';
import waiter from './index.js';
import DialogoAlertasPago, { TEXTO_NUBE_SOLICITUDES } from './DialogoAlertasPago.jsx';
import { olvidarAlcanceNube } from '../core/nube/alcanceNube.js';

// The settings the cloud line reads: none but in the test of the cloud gone.
const ajustesNube = { actual: null };
vi.mock('../core/ajustes/ProveedorAjustes.jsx', () => ({ useAjustesSiHay: () => ajustesNube.actual }));

const LUIS = { id: 'a1', mesa: '4', mesero: 'Luis', cliente: 'Pedro Pérez', metodo_pago_sugerido: 'Pago Móvil' };
const ANA = { id: 'a2', mesa: 'Mesa 9', mesero: 'Ana', cliente: '', metodo_pago_sugerido: '' };

let toasts;
function Anfitrion({ alertas, onCerrar = () => {} }) {
  const [estado, setEstado] = useState({ alertasPago: alertas });
  const venta = { estado, actualizar: (fn) => setEstado((s) => fn(s)) };
  return <DialogoAlertasPago abierto onCerrar={onCerrar} venta={venta} showToast={(...a) => toasts.push(a)} />;
}

beforeEach(() => {
  toasts = [];
  window.tarvo = { App: { DismissAlertaPago: vi.fn(async () => {}) } };
});
afterEach(() => {
  cleanup();
  delete window.tarvo;
  ajustesNube.actual = null;
  vi.unstubAllGlobals();
});

const montar = (alertas, onCerrar) => render(<ProveedorPuente operaciones={waiter.operaciones}><Anfitrion alertas={alertas} onCerrar={onCerrar} /></ProveedorPuente>);
const tarjetas = () => within(screen.getByRole('list', { name: 'Alertas de pago' })).getAllByRole('listitem');

describe('Solicitudes de Cobro', () => {
  it('sin alertas lo dice', () => {
    montar([]);
    expect(screen.getByRole('dialog', { name: 'Solicitudes de Cobro' })).toBeInTheDocument();
    expect(screen.getByText('Sin alertas pendientes')).toBeInTheDocument();
  });

  it('una tarjeta por alerta, en su orden, con cliente y método solo cuando los hay', () => {
    montar([LUIS, ANA]);
    const [luis, ana] = tarjetas();
    expect(within(luis).getByText('Mesa 4 — Luis')).toHaveClass('font-bold');
    expect(within(luis).getByText('Cliente: Pedro Pérez')).toBeInTheDocument();
    expect(within(luis).getByText('Método sugerido: Pago Móvil')).toBeInTheDocument();
    expect(ana).toHaveTextContent(/^Mesa 9 — AnaAtendida$/);
  });

  it('una mesa pagada en la mesa lo dice y no sugiere cobrarla', () => {
    montar([{ id: 'a3', mesa: '4', mesero: 'Mesero Demo', cliente: '', metodo_pago_sugerido: 'Pago Móvil', pagada_en_mesa: true }, LUIS]);
    const [pagada, luis] = tarjetas();
    expect(within(pagada).getByText('Pagada en la mesa: no cobrar de nuevo')).toBeInTheDocument();
    expect(within(pagada).getByText('Método usado: Pago Móvil')).toBeInTheDocument();
    expect(within(pagada).queryByText(/Método sugerido/)).toBeNull();
    expect(within(luis).queryByText(/Pagada en la mesa/)).toBeNull();
  });

  it('con la nube fuera de alcance lo dice y deja las solicitudes ya recibidas', async () => {
    olvidarAlcanceNube();
    vi.stubGlobal('fetch', vi.fn(() => Promise.reject(new TypeError('Failed to fetch'))));
    ajustesNube.actual = { ajustes: { supabase_url: 'http://nube.test' }, leidos: true };
    montar([LUIS]);
    expect(await screen.findByRole('status')).toHaveTextContent(TEXTO_NUBE_SOLICITUDES);
    expect(tarjetas()).toHaveLength(1);
  });

  it('sin nube configurada no dice nada de ella', () => {
    montar([LUIS]);
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('"Atendida" la quita cuando el back end la marca, y la deja cuando falla', async () => {
    montar([LUIS, ANA, { ...LUIS }]);
    window.tarvo.App.DismissAlertaPago.mockRejectedValueOnce(new Error('database is locked'));
    await userEvent.click(within(tarjetas()[1]).getByRole('button', { name: 'Atendida' }));
    await waitFor(() => expect(toasts).toHaveLength(1));
    expect(toasts[0]).toEqual(['No se pudo marcar la alerta como atendida: database is locked', 'error']);
    expect(tarjetas()).toHaveLength(3);

    await userEvent.click(within(tarjetas()[0]).getByRole('button', { name: 'Atendida' }));
    await waitFor(() => expect(tarjetas()).toHaveLength(1));
    expect(window.tarvo.App.DismissAlertaPago).toHaveBeenLastCalledWith('a1');
    expect(tarjetas()[0]).toHaveTextContent('Mesa 9 — Ana');
  });

  it('atendida la última, la ventana se cierra sola; mientras quede otra, sigue abierta', async () => {
    const onCerrar = vi.fn();
    montar([LUIS, ANA], onCerrar);
    await userEvent.click(within(tarjetas()[0]).getByRole('button', { name: 'Atendida' }));
    await waitFor(() => expect(tarjetas()).toHaveLength(1));
    expect(onCerrar).not.toHaveBeenCalled();
    await userEvent.click(within(tarjetas()[0]).getByRole('button', { name: 'Atendida' }));
    await waitFor(() => expect(onCerrar).toHaveBeenCalledTimes(1));
  });

  it('mientras se marca una, los botones esperan', async () => {
    let soltar;
    window.tarvo.App.DismissAlertaPago.mockImplementation(() => new Promise((r) => { soltar = r; }));
    montar([LUIS, ANA]);
    await userEvent.click(within(tarjetas()[0]).getByRole('button', { name: 'Atendida' }));
    for (const b of screen.getAllByRole('button', { name: 'Atendida' })) expect(b).toBeDisabled();
    soltar();
    await waitFor(() => expect(tarjetas()).toHaveLength(1));
    expect(window.tarvo.App.DismissAlertaPago).toHaveBeenCalledTimes(1);
  });
});
