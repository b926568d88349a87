import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import Aplicacion from './Aplicacion.jsx';
import { LECTURAS_INICIALES } from '../core/sesion/lecturasIniciales.js';
import { cargarPrincipal } from './principalDiferida.jsx';

// The sale view shows what the face choice handed through the main screen.
vi.mock('../pos/venta/PantallaVenta.jsx', () => ({
  default: ({ zonaHoraria, listasPrecios }) => <p>{`${zonaHoraria} · ${listasPrecios.map((l) => l.nombre).join(',') || 'sin listas'}`}</p>,
}));

afterEach(() => {
  cleanup();
  delete window.tarvo;
  localStorage.clear();
});

const ana = { id: 'u-ana', nombre: 'Ana', rol: 'CAJERO' };

async function entrarCon(ajustes, listas) {
  const App = {
    GetConfig: vi.fn().mockResolvedValue({ master_key: 'tok', sede_id: 's1', ...ajustes }),
    ObtenerListasPrecios: listas,
    LoginCajero: vi.fn().mockResolvedValue(ana),
  };
  window.tarvo = { App };
  render(<Aplicacion />);
  await userEvent.type(await screen.findByPlaceholderText('Correo electrónico'), 'ana@demo.com');
  await userEvent.type(screen.getByPlaceholderText('Contraseña'), 'clave{Enter}');
  return App;
}

describe('la página entera', () => {
  // As the page does once its first face has painted; on a loaded machine the
  // main screen's modules take longer to prepare than a test's wait.
  beforeAll(() => cargarPrincipal(), 120000);

  it.each([
    ['la zona de la empresa y sus listas', { zona_horaria: 'America/Bogota' }, vi.fn().mockResolvedValue([{ id: 'l1', nombre: 'Mayorista' }]), 'America/Bogota · Mayorista'],
    ['sin zona ni operación de listas, lo predeterminado', {}, undefined, 'America/Caracas · sin listas'],
  ])('la venta recibe %s', async (_, ajustes, listas, texto) => {
    const App = await entrarCon(ajustes, listas);
    expect(await screen.findByText(texto)).toBeInTheDocument();
    // One read of the settings serves the face choice and the main screen.
    expect(App.GetConfig).toHaveBeenCalledTimes(1);
  });
});

describe('la primera pantalla', () => {
  it('pide primero justo las lecturas que el puente adelanta, con los mismos argumentos', async () => {
    const pedidas = [];
    const registrar = (op, r) => vi.fn(async (...args) => { pedidas.push([op, args]); return r; });
    window.tarvo = {
      App: {
        GetConfig: registrar('GetConfig', { master_key: 'tok', sede_id: 's1' }),
        ObtenerListasPrecios: registrar('ObtenerListasPrecios', []),
        LoginCajero: registrar('LoginCajero', ana),
      },
    };
    render(<Aplicacion />);
    await screen.findByPlaceholderText('Correo electrónico');
    expect([...pedidas].sort()).toEqual([...LECTURAS_INICIALES].sort());
  });
});
