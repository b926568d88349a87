import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { sincronizarAhora } from './sincronizarAhora.js';
import { useAvisoPrincipal } from '../core/marco/useAvisoPrincipal.js';
import AvisoPrincipal from '../core/marco/AvisoPrincipal.jsx';

// A button that runs the action with the main screen's notice.
function Arnes({ puente, recargar }) {
  const { aviso, desvaneciendo, mostrarAviso, cerrarAviso } = useAvisoPrincipal();
  return (
    <>
      <button type="button" onClick={() => sincronizarAhora(puente, { recargar, mostrarAviso })}>Sincronizar</button>
      <AvisoPrincipal aviso={aviso} desvaneciendo={desvaneciendo} onCerrar={cerrarAviso} />
    </>
  );
}

// An operation the back end offers: a text it answers, or a failure.
const responde = (r) => (r instanceof Error || r?.falla ? vi.fn().mockRejectedValue(r.falla ?? r) : vi.fn().mockResolvedValue(r));

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.tarvo;
});

const NADA = undefined; // the back end does not offer it
const NUBE_AUSENTE = 'Nube no disponible temporalmente. Tarvo POS opera en modo anti-caídas.';
const RESUMEN = '14 productos, 4 categorias, 2 clientes, 5 metodos, 4 usuarios, 0 anuladas, 0 modificadas sincronizados (incremental)';

describe('sincronizar ahora', () => {
  it.each([
    ['sin back end no llama ni avisa', false, '3 ventas enviadas', RESUMEN, null, null],
    ['solo la bajada', true, NADA, RESUMEN, RESUMEN, 'status'],
    ['subida y bajada se unen con ". "', true, '3 ventas enviadas', RESUMEN, `3 ventas enviadas. ${RESUMEN}`, 'status'],
    ['la pausa de la nube es un aviso de éxito', true, 'Nube en pausa 30s', RESUMEN, `Nube en pausa 30s. ${RESUMEN}`, 'status'],
    ['subida con "pendientes" es un error', true, '2 ventas pendientes', RESUMEN, `2 ventas pendientes. ${RESUMEN}`, 'alert'],
    ['subida con "⚠️" es un error', true, '⚠️ reintentando', '', '⚠️ reintentando', 'alert'],
    ['subida con "Error" es un error', true, 'Error de red', NADA, 'Error de red', 'alert'],
    ['la bajada con "Error" y sin subida no es error', true, NADA, 'Error al leer: se usa el catálogo local', 'Error al leer: se usa el catálogo local', 'status'],
    ['la bajada con "pendientes" y subida vacía no es error', true, '', 'pendientes 0', 'pendientes 0', 'status'],
    ['ambos vacíos', true, '', '', 'Datos sincronizados con Tarvo Web', 'status'],
    ['ninguna ofrecida', true, NADA, NADA, 'Datos sincronizados con Tarvo Web', 'status'],
    ['la subida falla: solo la bajada', true, new Error('caída'), RESUMEN, RESUMEN, 'status'],
    ['la bajada falla', true, '3 ventas enviadas', new Error('Nube caída'), 'Error al sincronizar: Nube caída', 'alert'],
    ['la bajada falla sin mensaje', true, NADA, { falla: 'sin red' }, 'Error al sincronizar: sin red', 'alert'],
    ['una nube ausente es una advertencia', true, '', NUBE_AUSENTE, NUBE_AUSENTE, 'status', 'advertencia'],
    ['sin credenciales, advertencia', true, NADA, 'No hay Credenciales configuradas', 'No hay Credenciales configuradas', 'status', 'advertencia'],
    ['una subida con problemas y la nube ausente: error', true, '2 ventas pendientes', NUBE_AUSENTE, `2 ventas pendientes. ${NUBE_AUSENTE}`, 'alert'],
  ])('%s', async (_caso, disponible, subida, bajada, texto, rol, tono = rol === 'alert' ? 'error' : 'exito') => {
    const App = {};
    if (subida !== NADA) App.SincronizarVentasPendientes = responde(subida);
    if (bajada !== NADA) App.SincronizarDesdeNube = responde(bajada);
    window.tarvo = { App };
    const consola = vi.spyOn(console, 'error').mockImplementation(() => {});
    const recargar = vi.fn().mockResolvedValue(undefined);
    render(<Arnes puente={{ isAvailable: disponible }} recargar={recargar} />);
    await userEvent.click(screen.getByRole('button', { name: 'Sincronizar' }));

    if (texto == null) {
      await new Promise((r) => setTimeout(r, 0));
      expect(screen.queryByRole('status')).toBeNull();
      expect(screen.queryByRole('alert')).toBeNull();
      for (const op of Object.values(App)) expect(op).not.toHaveBeenCalled();
      expect(recargar).not.toHaveBeenCalled();
      return;
    }
    const aviso = await screen.findByRole(rol);
    expect(aviso.textContent).toBe(texto);
    expect(aviso).toHaveAttribute('data-tono', tono);
    if (subida instanceof Error) expect(consola).toHaveBeenCalledWith('Error subiendo ventas pendientes:', subida);
    else expect(consola).not.toHaveBeenCalled();
    if (!(bajada instanceof Error) && !bajada?.falla) expect(recargar).toHaveBeenCalledTimes(1);
  });

  it('la bajada va después de la subida y la recarga antes del aviso', async () => {
    const orden = [];
    window.tarvo = {
      App: {
        SincronizarVentasPendientes: vi.fn(async () => { orden.push('subida'); return ''; }),
        SincronizarDesdeNube: vi.fn(async () => { orden.push('bajada'); return RESUMEN; }),
      },
    };
    const recargar = vi.fn(async () => { orden.push('recarga'); });
    render(<Arnes puente={{ isAvailable: true }} recargar={recargar} />);
    await userEvent.click(screen.getByRole('button', { name: 'Sincronizar' }));
    await screen.findByRole('status');
    expect(orden).toEqual(['subida', 'bajada', 'recarga']);
  });

  it('una recarga que falla se avisa como error', async () => {
    window.tarvo = { App: { SincronizarDesdeNube: vi.fn().mockResolvedValue(RESUMEN) } };
    render(<Arnes puente={{ isAvailable: true }} recargar={() => Promise.reject(new Error('sin catálogo'))} />);
    await userEvent.click(screen.getByRole('button', { name: 'Sincronizar' }));
    await waitFor(() => expect(screen.getByRole('alert')).toHaveTextContent('Error al sincronizar: sin catálogo'));
  });
});
