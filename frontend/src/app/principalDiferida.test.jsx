import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import Aplicacion from './Aplicacion.jsx';

// The main screen's chunk arrives when the test opens the gate; what the
// page showed when the chunk was asked for is noted.
const carga = vi.hoisted(() => {
  const c = { pedidas: [], abrir: null };
  c.puerta = new Promise((listo) => { c.abrir = listo; });
  return c;
});
vi.mock('./PantallaPrincipal.jsx', async () => {
  carga.pedidas.push(document.querySelector('input[placeholder="Correo electrónico"]') ? 'bloqueo' : 'otra cara');
  await carga.puerta;
  return { default: ({ cajero }) => <p>{`Pantalla principal de ${cajero.nombre}`}</p> };
});

afterEach(() => {
  cleanup();
  delete window.tarvo;
  localStorage.clear();
});

const ana = { id: 'u-ana', nombre: 'Ana', rol: 'CAJERO' };

describe('la pantalla principal en su propio trozo', () => {
  it('se pide con la pantalla de bloqueo ya puesta, y entrar antes de que llegue deja el bloqueo, nunca un marco vacío', async () => {
    window.tarvo = {
      App: {
        GetConfig: vi.fn().mockResolvedValue({ master_key: 'tok', sede_id: 's1' }),
        ObtenerListasPrecios: vi.fn().mockResolvedValue([]),
        LoginCajero: vi.fn().mockResolvedValue(ana),
      },
    };
    render(<Aplicacion />);
    const raiz = document.body;
    const correo = await screen.findByPlaceholderText('Correo electrónico');
    // Asked a moment after the lock screen has painted.
    await vi.waitFor(() => expect(carga.pedidas).toEqual(['bloqueo']), { timeout: 5000 });

    // From the lock screen on, every state of the page shows one face or the
    // other (a suspended tree is kept hidden, not removed).
    const visible = (e) => { for (let x = e; x; x = x.parentElement) if (x.style?.display === 'none') return false; return Boolean(e); };
    const vacios = [];
    const vigia = new MutationObserver(() => {
      const bloqueo = visible(raiz.querySelector('input[placeholder="Correo electrónico"]'));
      if (!bloqueo && !raiz.textContent.includes('Pantalla principal de Ana')) vacios.push(raiz.innerHTML);
    });
    vigia.observe(raiz, { childList: true, subtree: true, characterData: true, attributes: true });

    await userEvent.type(correo, 'ana@demo.com');
    await userEvent.type(screen.getByPlaceholderText('Contraseña'), 'clave{Enter}');
    await vi.waitFor(() => expect(window.tarvo.App.LoginCajero).toHaveBeenCalledWith('ana@demo.com', 'clave'), { timeout: 5000 });
    await act(async () => { await new Promise((r) => { setTimeout(r, 50); }); });
    expect(screen.getByPlaceholderText('Correo electrónico')).toBeVisible();
    expect(screen.queryByText('Pantalla principal de Ana')).toBeNull();

    await act(async () => { carga.abrir(); });
    expect(await screen.findByText('Pantalla principal de Ana')).toBeInTheDocument();
    expect(screen.queryByPlaceholderText('Correo electrónico')).toBeNull();
    vigia.disconnect();
    expect(vacios).toEqual([]);
    expect(carga.pedidas).toHaveLength(1);
  });
});
