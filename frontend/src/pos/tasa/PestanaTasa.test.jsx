import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import core from '../../core/index.js';
import { ProveedorAjustes } from '../../core/ajustes/ProveedorAjustes.jsx';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import PestanaTasa from './PestanaTasa.jsx';

const AJUSTES = { tasa_bcv_nube: 39.5, puntos_ajuste: 0.5, master_key: 'tok-guardado', sede_id: 'sede-centro' };

let oyentes;
function backEnd(extra = {}) {
  oyentes = {};
  window.tarvo = {
    App: { GetConfig: vi.fn().mockResolvedValue(AJUSTES), ...extra },
    eventos: {
      on: (nombre, fn) => {
        oyentes[nombre] = fn;
        return () => delete oyentes[nombre];
      },
    },
  };
  return window.tarvo.App;
}

const mostrarAviso = vi.fn();

function montar() {
  render(
    <ProveedorPuente operaciones={core.operaciones}>
      <ProveedorAjustes>
        <PestanaTasa mostrarAviso={mostrarAviso} />
      </ProveedorAjustes>
    </ProveedorPuente>,
  );
}

const efectiva = () => screen.getByText('TASA EFECTIVA EN POS').nextSibling.textContent;

beforeEach(() => mostrarAviso.mockReset());
afterEach(() => {
  cleanup();
  delete window.tarvo;
});

describe('PestanaTasa', () => {
  it('guarda los puntos con la credencial y la sede guardadas, bloqueando el botón mientras tanto', async () => {
    let terminar;
    const app = backEnd({ UpdateConfig: vi.fn(() => new Promise((r) => { terminar = r; })) });
    const user = userEvent.setup();
    montar();
    await waitFor(() => expect(screen.getByLabelText('Tasa BCV (Desde la nube)')).toHaveValue(39.5));
    expect(screen.getByLabelText('Tasa BCV (Desde la nube)')).toHaveAttribute('readonly');
    expect(screen.getByRole('heading', { name: 'Tasa de Cambio' })).toBeInTheDocument();
    expect(screen.getByText('Configuración de tasa BCV y ajustes locales.')).toBeInTheDocument();
    expect(efectiva()).toBe('Bs 40,00');

    const puntos = screen.getByLabelText('Puntos de Ajuste Local (Sumar)');
    await user.clear(puntos);
    await user.type(puntos, '1,25');
    expect(efectiva()).toBe('Bs 40,75');

    const boton = screen.getByRole('button', { name: 'Guardar Tasa' });
    await user.click(boton);
    expect(app.UpdateConfig).toHaveBeenCalledWith(1.25, '', 'tok-guardado', 'sede-centro');
    expect(boton).toBeDisabled();
    await user.click(boton);
    expect(app.UpdateConfig).toHaveBeenCalledTimes(1);
    expect(mostrarAviso).not.toHaveBeenCalled();

    await act(async () => terminar(null));
    expect(boton).toBeEnabled();
    expect(mostrarAviso).toHaveBeenCalledWith(true, 'Configuración guardada.');
  });

  it('un guardado que falla no muestra aviso', async () => {
    const app = backEnd({ UpdateConfig: vi.fn().mockRejectedValue(new Error('base cerrada')) });
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    montar();
    await waitFor(() => expect(efectiva()).toBe('Bs 40,00'));
    await userEvent.click(screen.getByRole('button', { name: 'Guardar Tasa' }));
    await waitFor(() => expect(error).toHaveBeenCalled());
    expect(app.UpdateConfig).toHaveBeenCalledTimes(1);
    expect(mostrarAviso).not.toHaveBeenCalled();
    error.mockRestore();
  });

  it('sin UpdateConfig en el terminal solo avisa del guardado de prueba', async () => {
    backEnd();
    montar();
    await waitFor(() => expect(efectiva()).toBe('Bs 40,00'));
    await userEvent.click(screen.getByRole('button', { name: 'Guardar Tasa' }));
    expect(mostrarAviso).toHaveBeenCalledWith(true, 'Configuración de UI guardada (Prueba).');
  });

  it('la tasa oficial sigue al evento; un cero cuenta como 1', async () => {
    backEnd({ UpdateConfig: vi.fn() });
    montar();
    await waitFor(() => expect(efectiva()).toBe('Bs 40,00'));
    act(() => oyentes.tasa_actualizada(41.25));
    expect(screen.getByLabelText('Tasa BCV (Desde la nube)')).toHaveValue(41.25);
    expect(efectiva()).toBe('Bs 41,75');
    act(() => oyentes.tasa_actualizada(0));
    expect(efectiva()).toBe('Bs 1,50');
  });
});
