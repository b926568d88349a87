import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import VentanaAdministracion, { TEXTO_NUBE_ADMINISTRACION } from '../core/admin/VentanaAdministracion.jsx';
import { olvidarAlcanceNube } from '../core/nube/alcanceNube.js';
import { ProveedorAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import { solicitarAprobacionGerente } from '../core/aprobacion/solicitarAprobacionGerente.js';
import { recargarPagina } from '../core/admin/recarga.js';
import { VERSION_PROGRAMA } from '../core/version.js';
import PantallaPrincipal from './PantallaPrincipal.jsx';
import { registro } from './registro.js';

const enlazado = {};
const puente = {
  GetConfig: vi.fn(),
  GetAppVersion: vi.fn(),
  CheckForUpdates: vi.fn(),
  UpdateConfig: vi.fn(),
  SaveConfigApariencia: vi.fn(),
  SincronizarDesdeNube: vi.fn(),
  SetModoReposo: vi.fn(),
  ObtenerImpresoras: vi.fn(),
  GetPrinterConfig: vi.fn(),
  GetEstacionesImpresion: vi.fn(),
};
vi.mock('../core/puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente }));
vi.mock('../core/aprobacion/solicitarAprobacionGerente.js', () => ({ solicitarAprobacionGerente: vi.fn() }));
vi.mock('../core/admin/recarga.js', () => ({ recargarPagina: vi.fn() }));

const ajustes = {
  master_key: 'eyJ-token-guardado',
  sede_id: 'sede-centro',
  modulo_mesero_activo: true,
  nombre_local: 'Sucursal Centro',
  modo_operacion: 'general',
  moneda_principal: 'ves',
  zona_horaria: 'America/Bogota',
};

beforeEach(() => {
  puente.GetConfig.mockResolvedValue(ajustes);
  puente.GetAppVersion.mockResolvedValue('1.0.99');
  puente.CheckForUpdates.mockResolvedValue({ current_version: '1.0.99', latest_version: '1.0.99', has_update: false });
  puente.UpdateConfig.mockResolvedValue(null);
  puente.SincronizarDesdeNube.mockResolvedValue('');
  solicitarAprobacionGerente.mockReturnValue(new Promise(() => {}));
  for (const k of Object.keys(enlazado)) delete enlazado[k];
  window.tarvo = { App: enlazado };
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  vi.useRealTimers();
  localStorage.clear();
  delete window.tarvo;
});

const mostrarAviso = vi.fn();
const onSincronizar = vi.fn();

function Ventana({ inicial = 'impresoras', onCerrar = () => {}, sincronizando = false }) {
  const [pestana, setPestana] = useState(inicial);
  return (
    <ProveedorAjustes>
      <VentanaAdministracion
        abierta
        pestanas={registro.pestanasAdmin}
        pestana={pestana}
        onPestana={setPestana}
        onCerrar={onCerrar}
        puntosAjuste={0.5}
        mostrarAviso={mostrarAviso}
        sincronizando={sincronizando}
        onSincronizar={onSincronizar}
      />
    </ProveedorAjustes>
  );
}
const conAjustes = (ui) => <ProveedorAjustes>{ui}</ProveedorAjustes>;

const ventana = () => within(screen.getByRole('dialog', { name: 'Backoffice (Gerencia)' }));
const secciones = () => within(screen.getByRole('navigation', { name: 'Secciones de administración' }));
const elegir = (nombre) => userEvent.click(secciones().getByRole('button', { name: nombre }));

describe('ventana de administración', () => {
  it('tiene las siete secciones en orden y marca la elegida', async () => {
    render(<Ventana />);
    expect(secciones().getAllByRole('button').map((b) => b.textContent)).toEqual([
      'Configuración Básica', 'Estilo y Apariencia', 'Impresoras', 'Terminal Mesero', 'Tasa de Cambio', 'Enlace Cloud', 'Base de Datos',
    ]);
    expect(secciones().getByRole('button', { name: 'Impresoras' })).toHaveAttribute('aria-current', 'page');
    await elegir('Enlace Cloud');
    expect(secciones().getByRole('button', { name: 'Enlace Cloud' })).toHaveAttribute('aria-current', 'page');
    expect(secciones().getByRole('button', { name: 'Impresoras' })).not.toHaveAttribute('aria-current');
  });

  it.each([
    ['Impresoras', 'Opciones de impresión'],
    ['Terminal Mesero', 'Terminal Mesero'],
    ['Tasa de Cambio', 'Tasa de Cambio'],
    ['Estilo y Apariencia', 'Estilo de la aplicación'],
    ['Configuración Básica', 'Configuración Básica'],
    ['Enlace Cloud', 'Enlace Cloud'],
  ])('"%s" muestra su pantalla', async (seccion, titulo) => {
    render(<Ventana inicial="basica" />);
    await elegir(seccion);
    expect(await within(screen.getByRole('region', { name: seccion })).findByRole('heading', { name: titulo, level: 2 })).toBeInTheDocument();
  });

  it('con la nube fuera de alcance lo dice sobre las secciones, que siguen a mano', async () => {
    olvidarAlcanceNube();
    vi.stubGlobal('fetch', vi.fn(() => Promise.reject(new TypeError('Failed to fetch'))));
    puente.GetConfig.mockResolvedValue({ ...ajustes, supabase_url: 'http://nube.test' });
    render(<Ventana />);
    expect(await ventana().findByRole('status')).toHaveTextContent(TEXTO_NUBE_ADMINISTRACION);
    await elegir('Enlace Cloud');
    expect(secciones().getByRole('button', { name: 'Enlace Cloud' })).toHaveAttribute('aria-current', 'page');
    vi.unstubAllGlobals();
  });

  it('"Base de Datos" deja el área de contenido vacía', async () => {
    render(<Ventana />);
    await elegir('Base de Datos');
    expect(screen.getByRole('region', { name: 'Base de Datos' })).toBeEmptyDOMElement();
  });

  it('la cruz cierra la ventana, y Escape dentro de ella también', async () => {
    const onCerrar = vi.fn();
    render(<Ventana onCerrar={onCerrar} />);
    await userEvent.click(ventana().getByRole('button', { name: 'Cerrar' }));
    expect(onCerrar).toHaveBeenCalledTimes(1);
    await userEvent.click(ventana().getAllByRole('button')[1]);
    await userEvent.keyboard('{Escape}');
    expect(onCerrar).toHaveBeenCalledTimes(2);
  });

  it('recién abierta, Escape la cierra sin tocarla antes', async () => {
    const onCerrar = vi.fn();
    render(<Ventana onCerrar={onCerrar} />);
    await userEvent.keyboard('{Escape}');
    expect(onCerrar).toHaveBeenCalledTimes(1);
  });

  it.each([[true, 'true'], [false, 'false'], [undefined, 'true']])('módulo mesero %s: indicador activo=%s', async (valor, activo) => {
    puente.GetConfig.mockResolvedValue({ ...ajustes, modulo_mesero_activo: valor });
    render(<Ventana />);
    await vi.waitFor(() => expect(screen.getByTestId('estado-mesero')).toHaveAttribute('data-activo', activo));
  });
});

describe('configuración básica', () => {
  it('muestra "Cargando configuración..." y luego los valores, de solo lectura', async () => {
    render(<Ventana inicial="basica" />);
    expect(screen.getByText('Cargando configuración...')).toBeInTheDocument();
    expect(await screen.findByLabelText('Nombre Comercial del Local')).toHaveValue('Sucursal Centro');
    expect(screen.getByLabelText('Modo de Operación (Rubro)')).toHaveValue('General');
    expect(screen.getByLabelText('Moneda Principal')).toHaveValue('VES');
    expect(screen.getByLabelText('Zona Horaria')).toHaveValue('America/Bogota');
    expect(screen.getByRole('group', { name: 'Datos de la Empresa' })).toBeDisabled();
    expect(screen.getByRole('group', { name: 'Opciones Regionales' })).toBeDisabled();
    expect(screen.getByText('Estos ajustes se gestionan desde Tarvo Web')).toBeInTheDocument();
    expect(screen.getByText('v1.0.99')).toBeInTheDocument();
  });

  it.each([
    ['ajustes vacíos', () => puente.GetConfig.mockResolvedValue({}), 'v1.0.99'],
    ['lectura fallida', () => puente.GetConfig.mockRejectedValue(new Error('db cerrada')), `v${VERSION_PROGRAMA}`],
  ])('con %s muestra los valores por defecto', async (_, preparar, version) => {
    const consola = vi.spyOn(console, 'error').mockImplementation(() => {});
    preparar();
    render(<Ventana inicial="basica" />);
    expect(await screen.findByLabelText('Modo de Operación (Rubro)')).toHaveValue('Restaurante');
    expect(screen.getByLabelText('Nombre Comercial del Local')).toHaveValue('');
    expect(screen.getByLabelText('Moneda Principal')).toHaveValue('USD');
    expect(screen.getByLabelText('Zona Horaria')).toHaveValue('America/Caracas');
    expect(screen.getByText(version)).toBeInTheDocument();
    consola.mockRestore();
  });

  it.each([
    ['al día', () => puente.CheckForUpdates.mockResolvedValue({ current_version: '1.0.99', has_update: false, error: 'sin manifiesto' }),
      'Tu sistema está al día con la última versión (v1.0.99)', false],
    ['con versión nueva', () => puente.CheckForUpdates.mockResolvedValue({ current_version: '1.0.99', latest_version: '1.1.0', has_update: true }),
      '¡Nueva versión v1.1.0 disponible!', true],
    ['sin red', () => puente.CheckForUpdates.mockRejectedValue(new Error('dial tcp: connection refused')),
      'Error al conectar con el servidor: dial tcp: connection refused', false],
    ['con un fallo sin texto', () => puente.CheckForUpdates.mockRejectedValue({}),
      'Error al conectar con el servidor: Fallo de red', false],
  ])('"Buscar Actualizaciones" %s', async (_, preparar, estado, dialogo) => {
    render(<Ventana inicial="basica" />);
    const modulo = within(await screen.findByRole('region', { name: 'Tarvo POS Desktop' }));
    expect(modulo.getByRole('status')).toHaveTextContent('Módulo de auto-actualizaciones desatendidas');
    preparar();
    await userEvent.click(modulo.getByRole('button', { name: 'Buscar Actualizaciones' }));
    expect(await modulo.findByText(estado)).toBeInTheDocument();
    expect(Boolean(screen.queryByRole('dialog', { name: 'Actualización Disponible' }))).toBe(dialogo);
  });

  it('mientras busca el botón dice "Buscando..." y no se puede pulsar', async () => {
    puente.CheckForUpdates.mockReturnValue(new Promise(() => {}));
    render(<Ventana inicial="basica" />);
    await userEvent.click(await screen.findByRole('button', { name: 'Buscar Actualizaciones' }));
    expect(screen.getByRole('button', { name: 'Buscando...' })).toBeDisabled();
    expect(screen.getByRole('status')).toHaveTextContent('');
  });
});

describe('enlace cloud', () => {
  const abrirNube = async () => {
    render(<Ventana inicial="nube" />);
    const campo = screen.getByLabelText('Código de Enlace / Master Key');
    await vi.waitFor(() => expect(campo).toHaveValue('eyJ-token-guardado'));
    return campo;
  };

  it('muestra el token guardado enmascarado y la sede sin poder editarla', async () => {
    const campo = await abrirNube();
    expect(campo).toHaveAttribute('type', 'password');
    expect(campo).toHaveAttribute('placeholder', 'TARVO-XXXX-XXXX');
    expect(screen.getByLabelText('Sede ID (Detectado Automáticamente)')).toHaveValue('sede-centro');
    expect(screen.getByLabelText('Sede ID (Detectado Automáticamente)')).toHaveAttribute('readonly');
  });

  it('sin ajustes la sede es "sede-local"', async () => {
    puente.GetConfig.mockResolvedValue(null);
    render(<Ventana inicial="nube" />);
    expect(screen.getByLabelText('Sede ID (Detectado Automáticamente)')).toHaveValue('sede-local');
  });

  it.each([
    ['sin tocar el código', null, 'eyJ-token-guardado'],
    ['con un código nuevo', 'TARVO-1234-ABCD', 'TARVO-1234-ABCD'],
  ])('"Vincular Terminal" %s guarda puntos, código y sede', async (_, nuevo, esperado) => {
    const campo = await abrirNube();
    if (nuevo) {
      await userEvent.clear(campo);
      await userEvent.type(campo, nuevo);
    }
    await userEvent.click(screen.getByRole('button', { name: 'Vincular Terminal' }));
    expect(puente.UpdateConfig).toHaveBeenCalledWith(0.5, '', esperado, 'sede-centro');
    expect(mostrarAviso).toHaveBeenCalledWith(true, 'Configuración guardada.');
  });

  it('un fallo al vincular no muestra nada', async () => {
    const consola = vi.spyOn(console, 'error').mockImplementation(() => {});
    puente.UpdateConfig.mockRejectedValue(new Error('constraint failed'));
    await abrirNube();
    await userEvent.click(screen.getByRole('button', { name: 'Vincular Terminal' }));
    expect(screen.getByRole('button', { name: 'Vincular Terminal' })).toBeEnabled();
    expect(mostrarAviso).not.toHaveBeenCalled();
    consola.mockRestore();
  });

  it('la sincronización corre la del marco y se bloquea mientras trabaja', async () => {
    const { unmount } = render(<Ventana inicial="nube" />);
    await userEvent.click(screen.getByRole('button', { name: 'Sincronizar Métodos de Pago y Catálogo' }));
    expect(onSincronizar).toHaveBeenCalledTimes(1);
    unmount();
    render(<Ventana inicial="nube" sincronizando />);
    expect(screen.getByRole('button', { name: 'Sincronizando datos...' })).toBeDisabled();
  });

  it.each([
    ['renueva', () => { enlazado.RenovarSesionSupabase = vi.fn().mockResolvedValue('nuevo-token'); },
      true, '✅ Sesión con Supabase renovada. La sincronización debería funcionar de nuevo.'],
    ['falla', () => { enlazado.RenovarSesionSupabase = vi.fn().mockRejectedValue(new Error('no hay refresh token configurado')); },
      false, 'Error renovando sesión: no hay refresh token configurado'],
    ['no existe', () => {}, false, 'Error renovando sesión: RenovarSesionSupabase no disponible'],
  ])('"Renovar Sesión Supabase" cuando la operación %s', async (_, preparar, ok, texto) => {
    preparar();
    render(<Ventana inicial="nube" />);
    await userEvent.click(screen.getByRole('button', { name: 'Renovar Sesión Supabase' }));
    expect(mostrarAviso).toHaveBeenCalledWith(ok, texto);
  });
});

describe('desvincular el terminal', () => {
  it('pide el PIN del gerente; si no aprueba no toca nada', async () => {
    enlazado.DesvincularTerminal = vi.fn();
    render(<Ventana inicial="nube" />);
    await userEvent.click(screen.getByRole('button', { name: 'Desvincular este Terminal' }));
    expect(solicitarAprobacionGerente).toHaveBeenCalledWith('desvincular terminal de Tarvo Web');
    expect(enlazado.DesvincularTerminal).not.toHaveBeenCalled();
    expect(mostrarAviso).not.toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Desvincular este Terminal' })).toBeEnabled();
  });

  it('aprobado: desvincula con la aprobación, avisa y recarga a los 1500 ms', async () => {
    vi.useFakeTimers();
    solicitarAprobacionGerente.mockResolvedValue('4321');
    enlazado.DesvincularTerminal = vi.fn().mockResolvedValue(null);
    render(<Ventana inicial="nube" />);
    fireEvent.click(screen.getByRole('button', { name: 'Desvincular este Terminal' }));
    await act(async () => {});
    expect(mostrarAviso).toHaveBeenCalledWith(true, 'Terminal desvinculado. Reiniciando...');
    expect(enlazado.DesvincularTerminal).toHaveBeenCalledWith('4321');
    act(() => { vi.advanceTimersByTime(1499); });
    expect(recargarPagina).not.toHaveBeenCalled();
    act(() => { vi.advanceTimersByTime(1); });
    expect(recargarPagina).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['falla', () => { enlazado.DesvincularTerminal = vi.fn().mockRejectedValue(new Error('database is locked')); }],
    ['no existe', () => {}],
  ])('si la operación %s no avisa ni recarga', async (_, preparar) => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const consola = vi.spyOn(console, 'error').mockImplementation(() => {});
    solicitarAprobacionGerente.mockResolvedValue('4321');
    preparar();
    render(<Ventana inicial="nube" />);
    await userEvent.click(screen.getByRole('button', { name: 'Desvincular este Terminal' }));
    await vi.waitFor(() => expect(screen.getByRole('button', { name: 'Desvincular este Terminal' })).toBeEnabled());
    act(() => { vi.advanceTimersByTime(5000); });
    expect(mostrarAviso).not.toHaveBeenCalled();
    expect(recargarPagina).not.toHaveBeenCalled();
    consola.mockRestore();
  });
});

describe('desde la pantalla principal', () => {
  it.each([
    ['el botón "Guía"', () => userEvent.click(screen.getByTitle('Guía interactiva de esta pantalla (o presiona F1)'))],
    ['"Tutorial del POS"', async () => {
      await userEvent.click(screen.getByRole('button', { name: 'Menú Principal' }));
      await userEvent.click(screen.getByRole('button', { name: 'Tutorial del POS' }));
    }],
  ])('%s abre la guía de la vista actual', async (_, abrir) => {
    render(conAjustes(<PantallaPrincipal />));
    await userEvent.click(screen.getByRole('button', { name: 'Mesas' }));
    await abrir();
    const tarjeta = screen.getByRole('dialog', { name: 'Guía interactiva' });
    expect(tarjeta).toHaveTextContent('Salón y Mesas • 1 de 2');
    await userEvent.click(within(tarjeta).getByRole('button', { name: 'Saltar' }));
    expect(localStorage.getItem('tarvo_pos_tour_seen_mesas')).toBe('true');
    expect(screen.queryByRole('dialog', { name: 'Guía interactiva' })).not.toBeInTheDocument();
  });

  it('"Configuraciones" aprobado abre la ventana en Impresoras y la guía pasa a ese módulo', async () => {
    solicitarAprobacionGerente.mockResolvedValue('4321');
    render(conAjustes(<PantallaPrincipal />));
    await userEvent.click(screen.getByRole('button', { name: 'Menú Principal' }));
    await userEvent.click(screen.getByRole('button', { name: 'Configuraciones' }));
    expect(solicitarAprobacionGerente).toHaveBeenCalledWith('acceder a la sección de administración');
    expect(await screen.findByRole('dialog', { name: 'Backoffice (Gerencia)' })).toBeInTheDocument();
    expect(secciones().getByRole('button', { name: 'Impresoras' })).toHaveAttribute('aria-current', 'page');
    // No invitation over the window; F1 explains the tab in view.
    expect(screen.queryByRole('complementary', { name: /^¿Primera vez en/ })).not.toBeInTheDocument();
    act(() => { window.dispatchEvent(new KeyboardEvent('keydown', { key: 'F1' })); });
    expect(await screen.findByRole('dialog', { name: 'Guía interactiva' })).toHaveTextContent('Hardware e Impresoras • 1 de 3');
    await userEvent.click(screen.getByRole('button', { name: 'Cerrar guía (Esc o X)' }));

    // A tab without a module of its own: the page's invitation waits behind the window.
    await elegir('Enlace Cloud');
    expect(screen.queryByRole('complementary', { name: /^¿Primera vez en/ })).not.toBeInTheDocument();
  });
});
