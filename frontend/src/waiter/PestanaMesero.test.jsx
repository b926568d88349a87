import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProveedorPuente } from '../core/puente/usePuenteApp.js';
import { ProveedorAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import { EVENTO_CONFIRMAR } from '../core/dialogos/confirmar.js';
import core from '../core/index.js';
import orders from '../orders/index.js';
import waiter from './index.js';
import PestanaMesero from './PestanaMesero.jsx';
import { MARCA_COPIADO_MS } from './panel/CajaCodigo.jsx';

const OPERACIONES = { ...core.operaciones, ...orders.operaciones, ...waiter.operaciones };

let be;
beforeEach(() => {
  be = {
    config: { modulo_mesero_activo: true, sede_id: 'sede-1' },
    meseros: ['Luis', 'Ana'],
  };
  window.tarvo = {
    App: {
      GetConfig: vi.fn(async () => ({ ...be.config })),
      ToggleModuloMesero: vi.fn(async (on) => { be.config.modulo_mesero_activo = on; }),
      ObtenerCodigoTerminal: vi.fn(async () => 'MESA-7K2P'),
      GenerarCodigoTerminal: vi.fn(async () => 'MESA-NUEV'),
      RegenerarCodigoTerminal: vi.fn(async () => 'MESA-Q9RT'),
      ObtenerMeseros: vi.fn(async () => [...be.meseros]),
      EliminarMesero: vi.fn(async (n) => { be.meseros = be.meseros.filter((m) => m !== n); }),
      CrearMesero: vi.fn(async (n) => { be.meseros.push(n); }),
    },
  };
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.tarvo;
});

const montar = () => render(<ProveedorPuente operaciones={OPERACIONES}><ProveedorAjustes><PestanaMesero /></ProveedorAjustes></ProveedorPuente>);
const interruptor = () => screen.getByRole('switch', { name: 'Módulo de Mesero' });
const codigo = () => screen.getByLabelText('Código del terminal');

describe('Terminal Mesero', () => {
  it('muestra el título, el módulo encendido, el código guardado y los pasos', async () => {
    montar();
    expect(screen.getByRole('heading', { name: 'Terminal Mesero' })).toBeInTheDocument();
    expect(screen.getByText('Configuración del módulo mesero y código de terminal.')).toBeInTheDocument();
    await waitFor(() => expect(codigo()).toHaveTextContent('MESA-7K2P'));
    expect(interruptor()).toHaveAttribute('aria-checked', 'true');
    expect(codigo()).toHaveClass('font-mono');
    expect(screen.getByText('Escuchando comandas de meseros...')).toBeInTheDocument();
    expect(within(screen.getByRole('region', { name: 'Cómo conectar al mesero' })).getAllByRole('listitem').map((l) => l.textContent)).toEqual([
      'El mesero abre Tarvo Mesero en su dispositivo.', 'Va a Ajustes → Conectar Terminal.', 'Introduce el código de arriba.', 'Las comandas llegarán a esta caja automáticamente.',
    ]);
    expect(window.tarvo.App.GenerarCodigoTerminal).not.toHaveBeenCalled();
  });

  it.each([
    ['sin código guardado, crea uno', '', 'MESA-NUEV', 'MESA-NUEV'],
    ['sin ninguno, "——" y copiar apagado', '', '', '——'],
  ])('%s', async (_, guardado, nuevo, visto) => {
    window.tarvo.App.ObtenerCodigoTerminal.mockResolvedValue(guardado);
    window.tarvo.App.GenerarCodigoTerminal.mockResolvedValue(nuevo);
    montar();
    await waitFor(() => expect(window.tarvo.App.GenerarCodigoTerminal).toHaveBeenCalled());
    await waitFor(() => expect(codigo()).toHaveTextContent(visto));
    expect(screen.getByRole('button', { name: 'Copiar código' }).disabled).toBe(!nuevo);
  });

  it('apagar el módulo: lo guarda, avisa, relee los ajustes y esconde las cajas del código; un fallo no cambia nada', async () => {
    montar();
    await waitFor(() => expect(codigo()).toHaveTextContent('MESA-7K2P'));
    window.tarvo.App.ToggleModuloMesero.mockRejectedValueOnce(new Error('database is locked'));
    await userEvent.click(interruptor());
    await waitFor(() => expect(window.tarvo.App.ToggleModuloMesero).toHaveBeenCalledWith(false));
    expect(interruptor()).toHaveAttribute('aria-checked', 'true');
    expect(screen.queryByText(/^Módulo Mesero (activado|desactivado)\.$/)).toBeNull();

    const lecturas = window.tarvo.App.GetConfig.mock.calls.length;
    await userEvent.click(interruptor());
    await waitFor(() => expect(interruptor()).toHaveAttribute('aria-checked', 'false'));
    expect(await screen.findByText('Módulo Mesero desactivado.')).toBeInTheDocument();
    await waitFor(() => expect(window.tarvo.App.GetConfig.mock.calls.length).toBeGreaterThan(lecturas));
    for (const caja of ['Código de Conexión del Terminal', '⚠️ Regenerar Código', 'Cómo conectar al mesero'])
      expect(screen.queryByRole('region', { name: caja })).toBeNull();
    expect(screen.queryByText('Escuchando comandas de meseros...')).toBeNull();
    expect(screen.getByRole('region', { name: 'Personal de Sala / Meseros' })).toBeInTheDocument();

    await userEvent.click(interruptor());
    expect(await screen.findByText('Módulo Mesero activado.')).toBeInTheDocument();
    expect(window.tarvo.App.ToggleModuloMesero).toHaveBeenLastCalledWith(true);
    expect(screen.getByRole('region', { name: 'Código de Conexión del Terminal' })).toBeInTheDocument();
  });

  it('copiar escribe el código en el portapapeles y marca 2 s', async () => {
    const escribir = vi.fn(async () => {});
    Object.defineProperty(navigator, 'clipboard', { value: { writeText: escribir }, configurable: true });
    montar();
    await waitFor(() => expect(codigo()).toHaveTextContent('MESA-7K2P'));
    vi.useFakeTimers();
    await act(async () => { fireEvent.click(screen.getByRole('button', { name: 'Copiar código' })); });
    expect(escribir).toHaveBeenCalledWith('MESA-7K2P');
    expect(screen.getByLabelText('Copiado')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(MARCA_COPIADO_MS - 1));
    expect(screen.getByLabelText('Copiado')).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByLabelText('Copiado')).toBeNull();
  });

  it('"Generar Nuevo Código" pregunta antes (desconecta a los meseros): cancelado no cambia nada, confirmado lo regenera y avisa', async () => {
    const pedidas = [];
    let respuesta = false;
    const oir = (e) => { pedidas.push(e.detail); e.detail.resolver(respuesta); };
    window.addEventListener(EVENTO_CONFIRMAR, oir);
    montar();
    await waitFor(() => expect(codigo()).toHaveTextContent('MESA-7K2P'));
    await userEvent.click(screen.getByRole('button', { name: 'Generar Nuevo Código' }));
    await waitFor(() => expect(pedidas).toHaveLength(1));
    expect(pedidas[0].mensaje).toMatch(/meseros conectados se desconectarán/);
    expect(window.tarvo.App.RegenerarCodigoTerminal).not.toHaveBeenCalled();
    expect(codigo()).toHaveTextContent('MESA-7K2P');
    respuesta = true;
    await userEvent.click(screen.getByRole('button', { name: 'Generar Nuevo Código' }));
    await waitFor(() => expect(codigo()).toHaveTextContent('MESA-Q9RT'));
    expect(await screen.findByText('Código de terminal regenerado. Los meseros deben reconectarse.')).toBeInTheDocument();
    window.removeEventListener(EVENTO_CONFIRMAR, oir);
    expect(pedidas).toHaveLength(2);
  });

  it('el personal en dos columnas, y retirar a uno tras confirmarlo', async () => {
    const pedidas = [];
    const oir = (e) => { pedidas.push(e.detail); e.detail.resolver(true); };
    window.addEventListener(EVENTO_CONFIRMAR, oir);
    montar();
    const lista = await screen.findByRole('list', { name: 'Meseros' });
    expect(lista).toHaveClass('grid-cols-2');
    expect(within(lista).getAllByRole('listitem').map((l) => l.textContent)).toEqual(['Luis', 'Ana']);
    await userEvent.click(screen.getByTitle('Retirar a Luis de la lista'));
    await waitFor(() => expect(within(lista).getAllByRole('listitem')).toHaveLength(1));
    window.removeEventListener(EVENTO_CONFIRMAR, oir);
    expect(pedidas[0]).toMatchObject({ titulo: 'Retirar Mesero' });
    expect(window.tarvo.App.EliminarMesero).toHaveBeenCalledWith('Luis');
    expect(await screen.findByText('Mesera/o "Luis" retirado de la lista.')).toBeInTheDocument();
  });

  it('sin meseros, la pista con el nombre del botón; "Nueva Mesera/o" registra uno', async () => {
    be.meseros = [];
    montar();
    expect(await screen.findByText('No hay meseros registrados aún. Haz clic en "Nueva Mesera/o" para registrar personal.')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'Nueva Mesera/o' }));
    await userEvent.type(screen.getByRole('textbox', { name: 'Nombre o Identificador' }), 'Carmen');
    await userEvent.click(screen.getByRole('button', { name: 'Guardar y Asignar' }));
    const lista = await screen.findByRole('list', { name: 'Meseros' });
    expect(within(lista).getByText('Carmen')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
