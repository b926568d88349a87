import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import orders from '../index.js';
import CamposCuenta from './CamposCuenta.jsx';

const MESEROS = [{ id: 'm1', nombre: 'Luisa' }, { id: 'm2', nombre: 'Pedro' }];
let actual;
const avisarProximamente = vi.fn();
const abrirDialogo = vi.fn();
const showToast = vi.fn();
let nombres;

function Caja({ inicial, ...props }) {
  const [estado, setEstado] = useState({ mesa: '', mesero: '', meseroId: '', meseroLibre: false, meseros: MESEROS, ...inicial });
  actual = estado;
  const venta = {
    estado,
    actualizar: (fn) => setEstado((s) => fn(s)),
    acciones: { avisarProximamente, fijarMeseros: (meseros) => setEstado((s) => ({ ...s, meseros })) },
  };
  return <CamposCuenta venta={venta} {...props} />;
}

// The waiters' operations answer from a list of names, as the back end does.
function Banco(props) {
  nombres = ['Luisa', 'Pedro'];
  const metodos = {
    ObtenerMeseros: async () => [...nombres],
    CrearMesero: async (n) => { nombres.push(n); return `mesero-local-${n}`; },
  };
  window.tarvo = { App: metodos };
  return <ProveedorPuente operaciones={orders.operaciones}><Caja {...props} /></ProveedorPuente>;
}

afterEach(() => { cleanup(); vi.clearAllMocks(); delete window.tarvo; });

describe('CamposCuenta', () => {
  it('the table field becomes a chip on Enter, edits on click and empties with "Quitar"', async () => {
    render(<Banco rubro="restaurante" />);
    await userEvent.type(screen.getByPlaceholderText('Mesa (opc.)'), '12');
    expect(screen.getByPlaceholderText('Mesa (opc.)')).toHaveValue('12');
    await userEvent.clear(screen.getByPlaceholderText('Mesa (opc.)'));
    await userEvent.type(screen.getByPlaceholderText('Mesa (opc.)'), '9{Enter}');
    const chip = screen.getByTitle('Clic para editar');
    expect(chip).toHaveTextContent('Mesa 9');
    await userEvent.click(chip);
    expect(screen.getByPlaceholderText('Mesa (opc.)')).toHaveValue('9');
    await userEvent.tab();
    await userEvent.click(screen.getByRole('button', { name: 'Quitar' }));
    expect(actual.mesa).toBe('');
    expect(screen.getByPlaceholderText('Mesa (opc.)')).toBeInTheDocument();
  });

  it.each([
    ['general', 'visual', 'Ref (opc.)', 'Sin vendedor'],
    ['restaurante', 'visual', 'Mesa (opc.)', 'Sin mesero'],
    ['restaurante', 'estandar', 'Mesa (opc)...', 'Sin mesero asignado'],
  ])('%s %s: %s and %s', (rubro, disposicion, mesa, sinMesero) => {
    render(<Banco rubro={rubro} disposicion={disposicion} />);
    expect(screen.getByPlaceholderText(mesa)).toBeInTheDocument();
    const opciones = [...screen.getByRole('combobox', { name: 'Mesero' }).options];
    expect(opciones.map((o) => o.textContent)).toEqual([
      sinMesero, 'Luisa', 'Pedro', '──────────', '✍️ Escribir otro nombre...',
      disposicion === 'estandar' ? '➕ Registrar nueva mesera/o...' : '➕ Crear nueva mesera/o...',
    ]);
    expect(opciones[3]).toBeDisabled();
  });

  it('picks a waiter, switches to free text and back; "Guardar" only for a name not in the list', async () => {
    render(<Banco rubro="restaurante" />);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Mesero' }), 'Pedro');
    expect(actual).toMatchObject({ meseroId: 'm2', mesero: 'Pedro' });
    await userEvent.click(screen.getByRole('button', { name: 'Escribir nombre libremente' }));
    const libre = screen.getByPlaceholderText('Nombre mesero(a)...');
    await userEvent.type(libre, '  luisa ');
    expect(screen.queryByRole('button', { name: 'Guardar' })).not.toBeInTheDocument();
    await userEvent.clear(libre);
    await userEvent.type(libre, 'Marta');
    expect(actual.mesero).toBe('Marta');
    expect(screen.getByRole('button', { name: 'Guardar' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Volver a la lista de meseros' }));
    expect(screen.getByRole('combobox', { name: 'Mesero' })).toHaveValue('');
  });

  it('lists the names the back end gives, and a typed name is saved, listed and chosen', async () => {
    render(<Banco rubro="restaurante" inicial={{ meseros: ['Ana', 'Ciro'] }} />);
    const opciones = [...screen.getByRole('combobox', { name: 'Mesero' }).options].map((o) => o.textContent);
    expect(opciones.slice(0, 3)).toEqual(['Sin mesero', 'Ana', 'Ciro']);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Mesero' }), 'Ciro');
    expect(actual).toMatchObject({ meseroId: 'Ciro', mesero: 'Ciro' });
    await userEvent.click(screen.getByRole('button', { name: 'Escribir nombre libremente' }));
    await userEvent.type(screen.getByPlaceholderText('Nombre mesero(a)...'), 'Marta');
    await userEvent.click(screen.getByRole('button', { name: 'Guardar' }));
    await waitFor(() => expect(actual).toMatchObject({ meseroLibre: false, mesero: 'Marta', meseroId: 'Marta' }));
    expect(nombres).toContain('Marta');
    expect(actual.meseros).toContain('Marta');
    expect(screen.getByRole('combobox', { name: 'Mesero' })).toHaveValue('Marta');
  });

  it('a chip of a table typed "Mesa 5" reads "Mesa 5", and the waiter select is wide and tall enough to touch and read', async () => {
    render(<Banco rubro="restaurante" />);
    await userEvent.type(screen.getByPlaceholderText('Mesa (opc.)'), 'Mesa 5{Enter}');
    expect(screen.getByTitle('Clic para editar')).toHaveTextContent(/^Mesa 5$/);
    expect(screen.getByRole('combobox', { name: 'Mesero' })).toHaveClass('min-h-11', 'min-w-36');
  });

  it('the create entries open the new-waiter dialog', async () => {
    render(<Banco rubro="restaurante" abrirDialogo={abrirDialogo} showToast={showToast} />);
    await userEvent.selectOptions(screen.getByRole('combobox', { name: 'Mesero' }), '➕ Crear nueva mesera/o...');
    await userEvent.click(screen.getByRole('button', { name: 'Registrar nueva mesera/o en el sistema' }));
    expect(abrirDialogo.mock.calls).toEqual([['nuevoMesero'], ['nuevoMesero']]);
    expect(avisarProximamente).not.toHaveBeenCalled();
  });

  it('with no waiters listed it is free text at once, with no way back', () => {
    render(<Banco rubro="general" inicial={{ meseros: [] }} />);
    expect(screen.getByPlaceholderText('Nombre vendedor(a)...')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Volver a la lista de meseros' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Registrar nueva mesera/o en el sistema' })).toBeInTheDocument();
  });
});
