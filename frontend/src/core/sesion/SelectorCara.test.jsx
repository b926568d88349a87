import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import SelectorCara from './SelectorCara.jsx';
import { ProveedorAjustes } from '../ajustes/ProveedorAjustes.jsx';

const enlazado = {};
const puente = { GetConfig: vi.fn(), ObtenerListasPrecios: vi.fn() };
vi.mock('../puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente }));

const vinculado = { master_key: 'tok', sede_id: 's1' };
const ana = { id: 'u-ana', nombre: 'Ana', rol: 'CAJERO' };

beforeEach(() => {
  window.tarvo = { App: enlazado };
  puente.GetConfig.mockResolvedValue(vinculado);
  puente.ObtenerListasPrecios.mockResolvedValue([]);
  for (const k of Object.keys(enlazado)) delete enlazado[k];
  enlazado.LoginCajero = vi.fn().mockResolvedValue(ana);
  enlazado.LoginConPin = vi.fn().mockResolvedValue(ana);
  enlazado.CerrarSesionCajero = vi.fn().mockResolvedValue(null);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.tarvo;
});

// The faces wait for the first settings read; let it answer.
const montar = async () => {
  const r = render(
  <ProveedorAjustes>
    <SelectorCara>
    {({ cajero, cerrarSesion }) => (
      <div>
        <p>Venta de {cajero.nombre}</p>
        <button type="button" onClick={cerrarSesion}>Salir</button>
      </div>
    )}
    </SelectorCara>
  </ProveedorAjustes>,
  );
  await act(async () => {});
  return r;
};
const modoPin = () => userEvent.click(screen.getByRole('radio', { name: 'PIN (Offline Seguro)' }));
const entrar = () => userEvent.click(screen.getByRole('button', { name: 'Iniciar Sesión' }));

describe('cara según los ajustes', () => {
  it.each([
    ['sin credencial', { master_key: '', sede_id: 's1' }, 'Correo Electrónico (Admin)'],
    ['sede sembrada con credencial', { master_key: 'tok', sede_id: 'sede-default' }, 'Correo Electrónico (Admin)'],
    ['vinculado', vinculado, 'Correo electrónico'],
  ])('%s', async (_, config, campo) => {
    puente.GetConfig.mockResolvedValue(config);
    await montar();
    expect(await screen.findByLabelText(campo)).toBeInTheDocument();
  });

  it.each([
    ['sin configurar', { master_key: '', sede_id: 's1' }, 'Correo Electrónico (Admin)'],
    ['vinculado', vinculado, 'Correo electrónico'],
  ])('%s: hasta que los ajustes responden solo se ve el arranque', async (_, config, campo) => {
    let responder;
    puente.GetConfig.mockReturnValue(new Promise((r) => { responder = r; }));
    await montar();
    expect(screen.getByRole('status', { name: 'Iniciando Tarvo POS' })).toBeInTheDocument();
    expect(screen.queryByRole('heading')).not.toBeInTheDocument();
    await act(async () => { responder(config); });
    expect(screen.getByLabelText(campo)).toBeInTheDocument();
    expect(screen.queryByRole('status', { name: 'Iniciando Tarvo POS' })).not.toBeInTheDocument();
  });

  it('si los ajustes no se leen queda la pantalla de bloqueo y lo dice la consola', async () => {
    const consola = vi.spyOn(console, 'error').mockImplementation(() => {});
    puente.GetConfig.mockRejectedValue(new Error('sin base'));
    await montar();
    await act(async () => {});
    expect(consola).toHaveBeenCalledWith('Error verificando configuración inicial:', expect.any(Error));
    expect(screen.getByRole('heading', { name: 'Bloqueo de Caja' })).toBeInTheDocument();
  });
});

describe('arranque', () => {
  const listas = [{ id: 'l1', nombre: 'Mayorista' }];
  const montarConDatos = () => render(
    <ProveedorAjustes>
      <SelectorCara>
        {({ zonaHoraria, listasPrecios }) => <p>{zonaHoraria} · {listasPrecios.map((l) => l.nombre).join(',') || 'sin listas'}</p>}
      </SelectorCara>
    </ProveedorAjustes>,
  );
  const entrarAna = async () => {
    await userEvent.type(screen.getByPlaceholderText('Correo electrónico'), 'ana@demo.com');
    await userEvent.type(screen.getByPlaceholderText('Contraseña'), 'clave{Enter}');
  };

  it.each([
    ['la zona de la empresa y sus listas', { ...vinculado, zona_horaria: 'America/Bogota' }, () => Promise.resolve(listas), 'America/Bogota · Mayorista'],
    ['sin zona queda la predeterminada; sin listas, vacío', { ...vinculado, zona_horaria: '' }, () => Promise.reject(new Error('sin base')), 'America/Caracas · sin listas'],
  ])('pasa a la venta %s', async (_, config, listasPrecios, texto) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    puente.GetConfig.mockResolvedValue(config);
    puente.ObtenerListasPrecios.mockImplementation(listasPrecios);
    montarConDatos();
    await act(async () => {});
    await entrarAna();
    expect(await screen.findByText(texto)).toBeInTheDocument();
  });
});

describe('pantalla de bloqueo', () => {
  it('muestra cada modo con su pista y enfoca su campo', async () => {
    await montar();
    expect(screen.getByText('Terminal de Ventas Tarvo POS')).toBeInTheDocument();
    expect(screen.getByText('Ingrese su correo y contraseña para desbloquear la caja.')).toBeInTheDocument();
    expect(screen.getByPlaceholderText('Correo electrónico')).toHaveFocus();
    expect(screen.getByPlaceholderText('Contraseña')).toBeInTheDocument();
    await modoPin();
    expect(screen.getByText('Utilice su PIN para iniciar sesión sin conexión si nunca ha entrado en este equipo.')).toBeInTheDocument();
    expect(screen.getByPlaceholderText('****')).toHaveFocus();
    expect(screen.queryByPlaceholderText('Correo electrónico')).not.toBeInTheDocument();
  });

  it.each([
    ['correo vacío', 'email', { correo: '   ', clave: 'x' }, 'Ingrese su correo y contraseña'],
    ['clave vacía', 'email', { correo: 'a@b.c', clave: '' }, 'Ingrese su correo y contraseña'],
    ['PIN en blanco', 'pin', { pin: '   ' }, 'Ingrese su PIN de acceso'],
  ])('%s no llama al terminal', async (_, modo, datos, error) => {
    await montar();
    if (modo === 'pin') {
      await modoPin();
      if (datos.pin) await userEvent.type(screen.getByPlaceholderText('****'), datos.pin);
    } else {
      await userEvent.type(screen.getByPlaceholderText('Correo electrónico'), datos.correo);
      if (datos.clave) await userEvent.type(screen.getByPlaceholderText('Contraseña'), datos.clave);
    }
    await entrar();
    expect(screen.getByRole('alert')).toHaveTextContent(error);
    expect(enlazado.LoginCajero).not.toHaveBeenCalled();
    expect(enlazado.LoginConPin).not.toHaveBeenCalled();
  });

  it.each([
    ['correo', 'PIN (Offline Seguro)', 'Correo'],
    ['PIN', 'Correo', 'PIN (Offline Seguro)'],
  ])('el error del modo %s se va al pasar a "%s" y no vuelve', async (_, otro, propio) => {
    await montar();
    if (propio !== 'Correo') await modoPin();
    await entrar();
    expect(screen.getByRole('alert')).toBeInTheDocument();
    await userEvent.click(screen.getByRole('radio', { name: otro }));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('radio', { name: propio }));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });

  it('entra por correo con el correo recortado y la clave tal cual, y al salir vacía los campos', async () => {
    await montar();
    await userEvent.type(screen.getByPlaceholderText('Correo electrónico'), '  ana@demo.com ');
    await userEvent.type(screen.getByPlaceholderText('Contraseña'), ' clave ');
    await entrar();
    expect(enlazado.LoginCajero).toHaveBeenCalledWith('ana@demo.com', ' clave ');
    expect(await screen.findByText('Venta de Ana')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('button', { name: 'Salir' }));
    expect(enlazado.CerrarSesionCajero).toHaveBeenCalledWith('u-ana');
    expect(await screen.findByRole('heading', { name: 'Bloqueo de Caja' })).toBeInTheDocument();
    expect(screen.getByPlaceholderText('Correo electrónico')).toHaveValue('');
    expect(screen.getByPlaceholderText('Contraseña')).toHaveValue('');
  });

  it('entra por PIN recortado, con ValidarLogin si falta LoginConPin, y al salir conserva el modo', async () => {
    delete enlazado.LoginConPin;
    enlazado.ValidarLogin = vi.fn().mockResolvedValue(ana);
    await montar();
    await modoPin();
    await userEvent.type(screen.getByPlaceholderText('****'), ' 1234 {Enter}');
    expect(enlazado.ValidarLogin).toHaveBeenCalledWith('1234');
    await userEvent.click(await screen.findByRole('button', { name: 'Salir' }));
    expect(await screen.findByPlaceholderText('****')).toHaveValue('');
    expect(screen.getByRole('radio', { name: 'PIN (Offline Seguro)' })).toHaveAttribute('aria-checked', 'true');
  });

  it.each([
    ['un Error muestra su texto', () => Promise.reject(new Error('PIN incorrecto o no sincronizado.')), 'PIN incorrecto o no sincronizado.'],
    ['un texto se muestra tal cual', () => Promise.reject('Sin conexión'), 'Sin conexión'],
    ['un rechazo sin texto', () => Promise.reject({}), 'Credenciales Incorrectas'],
    ['un resultado sin id', () => Promise.resolve({ nombre: 'X' }), 'No se pudo validar la sesión del cajero'],
  ])('%s y los datos tecleados quedan', async (_, respuesta, error) => {
    enlazado.LoginCajero.mockImplementation(respuesta);
    await montar();
    await userEvent.type(screen.getByPlaceholderText('Correo electrónico'), 'ana@demo.com');
    await userEvent.type(screen.getByPlaceholderText('Contraseña'), 'mala{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent(error);
    expect(screen.getByPlaceholderText('Correo electrónico')).toHaveValue('ana@demo.com');
    expect(screen.getByPlaceholderText('Contraseña')).toHaveValue('mala');
  });

  it('mientras verifica bloquea los campos y dos Enter envían una sola vez', async () => {
    let responder;
    enlazado.LoginConPin.mockImplementation(() => new Promise((r) => { responder = r; }));
    await montar();
    await modoPin();
    const campo = screen.getByPlaceholderText('****');
    await userEvent.type(campo, '1234');
    await userEvent.keyboard('{Enter}{Enter}');
    expect(enlazado.LoginConPin).toHaveBeenCalledTimes(1);
    expect(screen.getByRole('button', { name: 'Verificando...' })).toBeDisabled();
    expect(campo).toBeDisabled();
    await act(async () => responder(ana));
    expect(screen.getByText('Venta de Ana')).toBeInTheDocument();
  });
});
