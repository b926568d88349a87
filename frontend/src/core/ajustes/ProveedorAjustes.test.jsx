import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProveedorPuente, crearPuente } from '../puente/usePuenteApp.js';
import { EVENTO_LISTO } from '../puente/puente.js';
import { nada, valor } from '../puente/defectos.js';
import { ProveedorAjustes, useAjustes } from './ProveedorAjustes.jsx';

const OPERACIONES = {
  GetConfig: [valor(null)],
  UpdateConfig: [valor(null)],
  SaveConfigApariencia: [nada],
  SetModoReposo: [nada],
};

// A back end whose settings row changes with each write.
function backEnd() {
  const fila = { esquema_colores: 'oscuro', master_key: 'tok-1' };
  return {
    fila,
    GetConfig: vi.fn(async () => ({ ...fila })),
    SaveConfigApariencia: vi.fn(async (_idioma, tema) => { fila.esquema_colores = tema; }),
    UpdateConfig: vi.fn(async (_p, _u, codigo) => { fila.master_key = codigo; }),
    SetModoReposo: vi.fn(async () => {}),
  };
}

function Lector({ nombre }) {
  const { ajustes, leidos } = useAjustes();
  return <p data-testid={nombre}>{leidos ? `${ajustes?.esquema_colores}/${ajustes?.master_key}` : 'sin leer'}</p>;
}

const montar = (hijos) => render(
  <ProveedorPuente operaciones={OPERACIONES}>
    <ProveedorAjustes>{hijos}</ProveedorAjustes>
  </ProveedorPuente>,
);

function Releer() {
  const { recargar } = useAjustes();
  return <button type="button" onClick={() => recargar().catch(() => {})}>Releer</button>;
}

afterEach(() => {
  cleanup();
  delete window.tarvo;
});

describe('ajustes compartidos', () => {
  it('con la primera lectura ya contestada, el primer cuadro la muestra y no se vuelve a pedir', async () => {
    const app = backEnd();
    window.tarvo = { App: app, yaLeida: vi.fn((op) => (op === 'GetConfig' ? { valor: { esquema_colores: 'claro', master_key: 'k0' } } : null)) };
    montar(<Lector nombre="a" />);
    expect(screen.getByTestId('a')).toHaveTextContent('claro/k0');
    act(() => { window.dispatchEvent(new Event(EVENTO_LISTO)); });
    await act(async () => {});
    expect(app.GetConfig).not.toHaveBeenCalled();
    expect(window.tarvo.yaLeida).toHaveBeenCalledWith('GetConfig', []);
  });

  it('espera al back end, lee una sola vez y lo comparte', async () => {
    montar(<><Lector nombre="a" /><Lector nombre="b" /></>);
    expect(screen.getByTestId('a')).toHaveTextContent('sin leer');
    const app = backEnd();
    window.tarvo = { App: app };
    act(() => { window.dispatchEvent(new Event(EVENTO_LISTO)); });
    expect(await screen.findByText('oscuro/tok-1', { selector: '[data-testid="a"]' })).toBeInTheDocument();
    expect(screen.getByTestId('b')).toHaveTextContent('oscuro/tok-1');
    expect(app.GetConfig).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['SaveConfigApariencia', ['es', 'claro', 'visual', 5, 5, false, 100], 'claro/tok-1', 2],
    ['UpdateConfig', [0, '', 'tok-2', 'sede'], 'oscuro/tok-2', 2],
    ['SetModoReposo', [true], 'oscuro/tok-1', 1],
  ])('tras %s se releen solo si es una escritura de ajustes', async (op, args, visto, lecturas) => {
    const app = backEnd();
    window.tarvo = { App: app };
    montar(<Lector nombre="a" />);
    await screen.findByText('oscuro/tok-1');
    // Any caller of the wrapped operation, not only a screen under the provider.
    await act(async () => { await crearPuente(OPERACIONES)[op](...args); });
    expect(await screen.findByText(visto)).toBeInTheDocument();
    expect(app.GetConfig).toHaveBeenCalledTimes(lecturas);
  });

  it('una lectura pedida tras una escritura ve la escritura; un fallo queda y no borra lo leído', async () => {
    const app = backEnd();
    window.tarvo = { App: app };
    montar(<><Lector nombre="a" /><Releer /></>);
    await screen.findByText('oscuro/tok-1');
    app.fila.master_key = 'tok-3';
    await userEvent.click(screen.getByRole('button', { name: 'Releer' }));
    expect(await screen.findByText('oscuro/tok-3')).toBeInTheDocument();
    app.GetConfig.mockRejectedValueOnce(new Error('db cerrada'));
    await userEvent.click(screen.getByRole('button', { name: 'Releer' }));
    expect(screen.getByTestId('a')).toHaveTextContent('oscuro/tok-3');
  });
});
