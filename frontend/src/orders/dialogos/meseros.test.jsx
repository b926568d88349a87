import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import { EVENTO_CONFIRMAR } from '../../core/dialogos/confirmar.js';
import orders from '../index.js';
import AltaMesero from './AltaMesero.jsx';
import { cargarMeseros, crearMesero, retirarMesero } from './meseros.js';

let be;
let toasts;
const showToast = (...t) => toasts.push(t);

beforeEach(() => {
  toasts = [];
  const nombres = ['Ciro'];
  be = {
    nombres,
    ObtenerMeseros: vi.fn(async () => [...nombres]),
    CrearMesero: vi.fn(async (n) => { nombres.push(n); return `mesero-local-${n}`; }),
    EliminarMesero: vi.fn(async (n) => { nombres.splice(nombres.indexOf(n), 1); }),
  };
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => { cleanup(); vi.restoreAllMocks(); });

describe('crear y retirar meseros', () => {
  it('un nombre en blanco avisa y no llama a nada', async () => {
    for (const nombre of ['', '   ']) expect(await crearMesero(be, nombre, { showToast })).toBeNull();
    expect(toasts).toEqual([['Introduce el nombre de la mesera o mesero.', 'error'], ['Introduce el nombre de la mesera o mesero.', 'error']]);
    expect(be.CrearMesero).not.toHaveBeenCalled();
  });

  it('crear guarda recortado, recarga la lista y avisa; un fallo lo dice', async () => {
    const alRecargar = vi.fn();
    expect(await crearMesero(be, '  Luis ', { showToast, alRecargar })).toBe('Luis');
    expect(be.CrearMesero).toHaveBeenCalledWith('Luis');
    expect(alRecargar).toHaveBeenCalledWith(['Ciro', 'Luis']);
    be.CrearMesero.mockRejectedValueOnce(new Error('disco lleno'));
    expect(await crearMesero(be, 'Zoe', { showToast, alRecargar })).toBeNull();
    expect(alRecargar).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual([['Mesera/o "Luis" guardado y asignado correctamente.', 'success'], ['Error al guardar mesero: disco lleno', 'error']]);
  });

  it('retirar pide confirmación de peligro, recarga, suelta al elegido y avisa', async () => {
    const confirmar = vi.fn(async () => true);
    const alRecargar = vi.fn();
    const alSoltar = vi.fn();
    expect(await retirarMesero(be, 'Ciro', { showToast, alRecargar, seleccionado: 'Ciro', alSoltar, confirmar })).toBe(true);
    expect(confirmar).toHaveBeenCalledWith({
      titulo: 'Retirar Mesero', mensaje: '¿Estás seguro de retirar a "Ciro" de la lista de meseros locales?', textoConfirmar: 'Retirar Mesero', textoCancelar: 'Cancelar', tipo: 'peligro',
    });
    expect(be.EliminarMesero).toHaveBeenCalledWith('Ciro');
    expect(alRecargar).toHaveBeenCalledWith([]);
    expect(alSoltar).toHaveBeenCalledTimes(1);
    expect(toasts).toEqual([['Mesera/o "Ciro" retirado de la lista.', 'success']]);
  });

  it('retirar a otro no suelta al elegido; rechazado no llama; un fallo avisa "Error al retirar mesero"', async () => {
    be.nombres.push('Dora');
    const alSoltar = vi.fn();
    expect(await retirarMesero(be, 'Dora', { showToast, seleccionado: 'Ciro', alSoltar, confirmar: async () => true })).toBe(true);
    expect(alSoltar).not.toHaveBeenCalled();
    expect(await retirarMesero(be, 'Ciro', { showToast, confirmar: async () => false })).toBe(false);
    expect(be.EliminarMesero).toHaveBeenCalledTimes(1);
    be.EliminarMesero.mockRejectedValueOnce(new Error('x'));
    expect(await retirarMesero(be, 'Ciro', { showToast, seleccionado: 'Ciro', alSoltar, confirmar: async () => true })).toBe(false);
    expect(alSoltar).not.toHaveBeenCalled();
    expect(toasts.at(-1)).toEqual(['Error al retirar mesero', 'error']);
  });

  it('la confirmación sale por el diálogo compartido', async () => {
    const pedido = vi.fn((e) => e.detail.resolver(false));
    window.addEventListener(EVENTO_CONFIRMAR, pedido);
    expect(await retirarMesero(be, 'Ciro', { showToast })).toBe(false);
    window.removeEventListener(EVENTO_CONFIRMAR, pedido);
    expect(pedido.mock.calls[0][0].detail).toMatchObject({ titulo: 'Retirar Mesero', tipo: 'peligro' });
  });

  it('una carga fallida se registra y deja la lista vacía', async () => {
    be.ObtenerMeseros.mockRejectedValue(new Error('sin db'));
    expect(await cargarMeseros(be)).toEqual([]);
    expect(console.error).toHaveBeenCalledWith('Error al cargar meseros:', expect.any(Error));
  });
});

// The dialog as the main screen mounts it, over a sale that only keeps the waiters.
function Anfitrion({ alVenta }) {
  const [estado, setEstado] = useState({ meseros: [], meseroId: '' });
  const [abierto, setAbierto] = useState(true);
  const venta = { estado, acciones: { fijarMeseros: (meseros) => setEstado((s) => ({ ...s, meseros })), elegirMesero: (meseroId) => setEstado((s) => ({ ...s, meseroId })) } };
  alVenta(venta);
  return (
    <>
      <button type="button" onClick={() => setAbierto(true)}>Abrir</button>
      <AltaMesero abierto={abierto} onCerrar={() => setAbierto(false)} venta={venta} showToast={showToast} />
    </>
  );
}

describe('Registrar Mesera / Vendedor', () => {
  let venta;
  const montar = () => {
    window.tarvo = { App: be };
    render(<ProveedorPuente operaciones={orders.operaciones}><Anfitrion alVenta={(v) => { venta = v; }} /></ProveedorPuente>);
  };
  afterEach(() => { delete window.tarvo; });

  it('guarda una sola vez con doble clic, elige al nuevo, cierra y vacía el nombre', async () => {
    let soltar;
    be.CrearMesero.mockImplementation((n) => new Promise((ok) => { soltar = () => { be.nombres.push(n); ok('id'); }; }));
    montar();
    const d = within(screen.getByRole('dialog', { name: 'Registrar Mesera / Vendedor' }));
    expect(d.getByText('Registra a la mesera o mesero en caja para asignarle mesas, comandas y cálculo de propinas de forma inmediata, sin requerir teléfono móvil.')).toBeInTheDocument();
    const guardar = d.getByRole('button', { name: 'Guardar y Asignar' });
    expect(guardar).toBeDisabled();
    await userEvent.type(d.getByRole('textbox', { name: 'Nombre o Identificador' }), ' Doña María ');
    expect(d.getByPlaceholderText('Ej. Doña María, Carmen, Juan...')).toBeInTheDocument();
    await userEvent.dblClick(guardar);
    expect(d.getByRole('button', { name: 'Guardando...' })).toBeDisabled();
    soltar();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(be.CrearMesero).toHaveBeenCalledTimes(1);
    expect(venta.estado).toEqual({ meseros: ['Ciro', 'Doña María'], meseroId: 'Doña María' });
    expect(toasts).toEqual([['Mesera/o "Doña María" guardado y asignado correctamente.', 'success']]);
    await userEvent.click(screen.getByRole('button', { name: 'Abrir' }));
    expect(screen.getByRole('textbox', { name: 'Nombre o Identificador' })).toHaveValue('');
  });

  it('Enter en el campo envía el formulario; un fallo deja el diálogo abierto con su aviso', async () => {
    be.CrearMesero.mockRejectedValue(new Error('disco lleno'));
    montar();
    await userEvent.type(screen.getByRole('textbox', { name: 'Nombre o Identificador' }), 'Zoe{Enter}');
    await waitFor(() => expect(toasts).toEqual([['Error al guardar mesero: disco lleno', 'error']]));
    expect(screen.getByRole('dialog', { name: 'Registrar Mesera / Vendedor' })).toBeInTheDocument();
    expect(venta.estado.meseroId).toBe('');
  });
});
