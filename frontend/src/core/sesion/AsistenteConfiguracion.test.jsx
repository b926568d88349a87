import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import AsistenteConfiguracion from './AsistenteConfiguracion.jsx';

const sedes = [{ id: 's-1', nombre_sede: 'Sede Principal' }, { id: 's-2', nombre_sede: 'Sede Centro' }];
let app;
let avisar;
let recargar;
let onConfigurado;

beforeEach(() => {
  app = {
    ObtenerSedesSetup: vi.fn().mockResolvedValue({ jwt: 'jwt-1', refresh_token: 'ref-1', sedes }),
    SetupPaso2: vi.fn().mockResolvedValue(null),
    UpdateConfig: vi.fn().mockResolvedValue(null),
    SeleccionarRutaDB: vi.fn().mockResolvedValue('/datos/caja'),
  };
  avisar = vi.fn();
  recargar = vi.fn();
  onConfigurado = vi.fn();
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const montar = () => render(
  <AsistenteConfiguracion app={() => app} avisar={avisar} recargar={recargar} onConfigurado={onConfigurado} />,
);
const boton = (name) => screen.getByRole('button', { name });
const teclear = async (correo = 'admin@demo.com', clave = 'clave') => {
  await userEvent.type(screen.getByLabelText('Correo Electrónico (Admin)'), correo);
  await userEvent.type(screen.getByLabelText('Contraseña'), clave);
};
const aPaso2 = async () => {
  montar();
  await teclear();
  await userEvent.click(boton('Iniciar Sesión'));
  await screen.findByRole('radiogroup', { name: 'Selecciona la Sede de esta Caja' });
};
const radio = (name) => screen.getByRole('radio', { name });

describe('paso 1: la cuenta del administrador', () => {
  it('envía correo y clave tal cual, preselecciona la primera sede y vuelve atrás con lo tecleado', async () => {
    montar();
    expect(screen.getByRole('heading', { name: 'Bienvenido a Tarvo POS' })).toBeInTheDocument();
    expect(boton('Iniciar Sesión')).toBeDisabled();
    await userEvent.type(screen.getByLabelText('Correo Electrónico (Admin)'), ' admin@demo.com ');
    expect(boton('Iniciar Sesión')).toBeDisabled();
    await userEvent.type(screen.getByLabelText('Contraseña'), ' clave ');
    await userEvent.click(boton('Iniciar Sesión'));
    expect(app.ObtenerSedesSetup).toHaveBeenCalledWith(' admin@demo.com ', ' clave ');
    expect(await screen.findByRole('radio', { name: 'Sede Principal' })).toHaveAttribute('aria-checked', 'true');
    expect(radio('Sede Centro')).toHaveAttribute('aria-checked', 'false');

    await userEvent.click(boton('Volver atrás'));
    expect(screen.getByLabelText('Correo Electrónico (Admin)')).toHaveValue(' admin@demo.com ');
    expect(screen.getByLabelText('Contraseña')).toHaveValue(' clave ');
  });

  it('sin ObtenerSedesSetup usa SetupPaso1 y nombra cada sede por nombre_sede, nombre o id', async () => {
    delete app.ObtenerSedesSetup;
    app.SetupPaso1 = vi.fn().mockResolvedValue({
      token: 'tok-1',
      sedes: [
        { id: 'a', nombre_sede: 'Sede Norte', nombre: 'Otro' },
        { id: 'b', nombre: 'Sede Sur' },
        { id: 'c' },
      ],
    });
    await aPaso2();
    expect(app.SetupPaso1).toHaveBeenCalledWith('admin@demo.com', 'clave');
    expect(screen.getAllByRole('radio').map((r) => r.textContent)).toEqual(['Sede Norte', 'Sede Sur', 'c']);
    await userEvent.click(radio('Sede Sur'));
    await userEvent.click(boton('Finalizar Configuración'));
    expect(app.SetupPaso2).toHaveBeenCalledWith('tok-1', '', 'b', 0);
  });

  it.each([
    ['un Error muestra su texto', new Error('Credenciales inválidas'), 'Credenciales inválidas'],
    ['un texto se muestra tal cual', 'Sin conexión', 'Sin conexión'],
    ['un rechazo sin texto', {}, 'Error iniciando sesión'],
  ])('%s en el aviso y el botón vuelve a estar activo', async (_, rechazo, texto) => {
    let rechazar;
    app.ObtenerSedesSetup.mockImplementation(() => new Promise((_r, no) => { rechazar = no; }));
    montar();
    await teclear();
    await userEvent.click(boton('Iniciar Sesión'));
    expect(boton('Verificando...')).toBeDisabled();
    await act(async () => rechazar(rechazo));
    expect(avisar).toHaveBeenCalledWith(texto);
    expect(boton('Iniciar Sesión')).toBeEnabled();
    expect(screen.queryByRole('radiogroup')).not.toBeInTheDocument();
  });
});

describe('paso 2: la sede y la base de datos', () => {
  it('Examinar muestra la carpeta; cancelar o fallar la deja como estaba', async () => {
    await aPaso2();
    const ruta = screen.getByPlaceholderText('Directorio por defecto');
    expect(ruta).toHaveValue('');
    expect(screen.getByText('Si lo dejas vacío, los datos se guardarán junto a la app.')).toBeInTheDocument();
    await userEvent.click(boton('Examinar'));
    expect(ruta).toHaveValue('/datos/caja');
    app.SeleccionarRutaDB.mockResolvedValueOnce('');
    await userEvent.click(boton('Examinar'));
    app.SeleccionarRutaDB.mockRejectedValueOnce(new Error('sin diálogo'));
    await userEvent.click(boton('Examinar'));
    expect(ruta).toHaveValue('/datos/caja');
  });

  it('una sola sede también espera a Finalizar; dos clics vinculan una vez y recargan', async () => {
    app.ObtenerSedesSetup.mockResolvedValue({ jwt: 'jwt-1', refresh_token: 'ref-1', sedes: [sedes[1]] });
    let responder;
    app.SetupPaso2.mockImplementation(() => new Promise((r) => { responder = r; }));
    await aPaso2();
    expect(app.SetupPaso2).not.toHaveBeenCalled();
    const finalizar = boton('Finalizar Configuración');
    // Both clicks inside one act: the second still sees the button enabled.
    act(() => { finalizar.click(); finalizar.click(); });
    expect(app.SetupPaso2).toHaveBeenCalledTimes(1);
    expect(app.SetupPaso2).toHaveBeenCalledWith('jwt-1', 'ref-1', 's-2', 0);
    expect(recargar).not.toHaveBeenCalled();
    await act(async () => responder(null));
    expect(onConfigurado).toHaveBeenCalled();
    expect(recargar).toHaveBeenCalledTimes(1);
  });

  it('sin SetupPaso2 vincula con UpdateConfig y la sede elegida', async () => {
    delete app.SetupPaso2;
    await aPaso2();
    await userEvent.click(radio('Sede Centro'));
    await userEvent.click(boton('Finalizar Configuración'));
    expect(app.UpdateConfig).toHaveBeenCalledWith(0, '', 'jwt-1', 's-2');
    expect(recargar).toHaveBeenCalled();
  });

  it('si SetupPaso2 falla avisa con su texto y se queda en el paso 2 sin recargar', async () => {
    const consola = vi.spyOn(console, 'error').mockImplementation(() => {});
    app.SetupPaso2.mockRejectedValue(new Error('no se pudo guardar la credencial de nube: almacén no disponible'));
    await aPaso2();
    await userEvent.click(boton('Finalizar Configuración'));
    expect(consola).toHaveBeenCalled();
    expect(avisar).toHaveBeenCalledWith('no se pudo guardar la credencial de nube: almacén no disponible');
    expect(recargar).not.toHaveBeenCalled();
    expect(onConfigurado).not.toHaveBeenCalled();
    expect(boton('Finalizar Configuración')).toBeEnabled();
    expect(radio('Sede Principal')).toHaveAttribute('aria-checked', 'true');
  });
});
