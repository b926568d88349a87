import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { ProveedorPuente } from './usePuenteApp.js';
import { useOperacion } from './useOperacion.js';
import { nada } from './defectos.js';

afterEach(() => {
  cleanup();
  delete window.tarvo;
});

function Boton({ nombre, args = [] }) {
  const op = useOperacion(nombre);
  const [resultados, setResultados] = useState([]);
  const pulsar = async () => { const r = await op.ejecutar(...args); setResultados((l) => [...l, r]); };
  return (
    <>
      <button type="button" disabled={op.pendiente} onClick={pulsar}>Guardar</button>
      <button type="button" onClick={pulsar}>Otra vez</button>
      <output data-testid="resultados">{JSON.stringify(resultados)}</output>
      {op.error && <p role="alert">{op.error.message}</p>}
    </>
  );
}
const montar = (nombre, args) => render(<ProveedorPuente operaciones={{ SaveConfigBasica: [nada] }}><Boton nombre={nombre} args={args} /></ProveedorPuente>);
const resultados = () => JSON.parse(screen.getByTestId('resultados').textContent);

describe('useOperacion', () => {
  it('deshabilita el botón mientras corre y no deja lanzar otra a la vez', async () => {
    let responder;
    window.tarvo = { App: { UpdateConfig: vi.fn(() => new Promise((r) => { responder = r; })) } };
    montar('UpdateConfig', [0.5, '', 'tok', 'sede']);
    await userEvent.click(screen.getByRole('button', { name: 'Guardar' }));
    expect(screen.getByRole('button', { name: 'Guardar' })).toBeDisabled();
    await userEvent.click(screen.getByRole('button', { name: 'Otra vez' }));
    expect(window.tarvo.App.UpdateConfig).toHaveBeenCalledTimes(1);
    expect(window.tarvo.App.UpdateConfig).toHaveBeenCalledWith(0.5, '', 'tok', 'sede');
    await act(async () => responder('hecho'));
    expect(screen.getByRole('button', { name: 'Guardar' })).toBeEnabled();
    expect(resultados()).toEqual([{ ok: false, ocupada: true }, { ok: true, valor: 'hecho' }]);
  });

  it.each([
    ['un fallo del back end', { UpdateConfig: () => Promise.reject(new Error('database is locked')) }, 'UpdateConfig', 'database is locked'],
    ['una operación que el back end no tiene', {}, 'RenovarSesionSupabase', 'RenovarSesionSupabase no disponible'],
  ])('%s queda en error y el botón vuelve', async (_, App, nombre, texto) => {
    window.tarvo = { App };
    montar(nombre);
    await userEvent.click(screen.getByRole('button', { name: 'Guardar' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(texto);
    expect(resultados()[0].ok).toBe(false);
    expect(screen.getByRole('button', { name: 'Guardar' })).toBeEnabled();
  });

  it('una operación envuelta que falta da su defecto, sin error', async () => {
    montar('SaveConfigBasica');
    await userEvent.click(screen.getByRole('button', { name: 'Guardar' }));
    expect(resultados()).toEqual([{ ok: true }]);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
