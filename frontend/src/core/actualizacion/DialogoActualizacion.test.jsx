import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import DialogoActualizacion from './DialogoActualizacion.jsx';
import BannerActualizacion from './BannerActualizacion.jsx';

const enlazado = { AbrirNovedades: vi.fn() };
const puente = { DownloadAndInstallUpdate: vi.fn() };
vi.mock('../puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente }));

const info = {
  current_version: '1.0.99',
  latest_version: '1.1.0',
  has_update: true,
  download_url: 'https://descargas.example/tarvo-1.1.0',
  title: 'Cierres más rápidos',
  changelog: ['Cuadre por turno', 'Menos espera al imprimir'],
  mandatory: false,
};

let oyentes;
function emitir(datos) {
  act(() => { for (const fn of oyentes.get('update_progress') ?? []) fn(datos); });
}

beforeEach(() => {
  oyentes = new Map();
  window.tarvo = {
    App: enlazado,
    eventos: {
      on: (n, fn) => {
        if (!oyentes.has(n)) oyentes.set(n, new Set());
        oyentes.get(n).add(fn);
        return () => oyentes.get(n).delete(fn);
      },
    },
  };
  enlazado.AbrirNovedades.mockResolvedValue(null);
  puente.DownloadAndInstallUpdate.mockReturnValue(new Promise(() => {}));
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  delete window.tarvo;
});

function Montado({ abierto = true, datos = info, onCerrar = () => {} }) {
  return <DialogoActualizacion abierto={abierto} info={datos} onCerrar={onCerrar} />;
}

describe('diálogo de actualización', () => {
  it('en reposo muestra el cambio de versión, las novedades y abre la página de novedades', async () => {
    const onCerrar = vi.fn();
    render(<Montado onCerrar={onCerrar} />);
    const dialogo = screen.getByRole('dialog', { name: 'Actualización Disponible' });
    expect(dialogo).toHaveTextContent('Cierres más rápidos');
    expect(dialogo).toHaveTextContent(/Versión Actual\s*v1\.0\.99/);
    expect(dialogo).toHaveTextContent(/Nueva Versión\s*v1\.1\.0/);
    expect(screen.getByText('Novedades y Mejoras:')).toBeInTheDocument();
    expect(screen.getAllByRole('listitem').map((li) => li.textContent)).toEqual(info.changelog);
    expect(screen.getByText('Tus datos locales, ventas y configuración no se borrarán.')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('button', { name: /Ver todas las novedades en la web/ }));
    expect(enlazado.AbrirNovedades).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole('button', { name: 'Recordar más tarde' }));
    expect(onCerrar).toHaveBeenCalledTimes(1);
  });

  it('sin título ni novedades usa el texto de siempre y no muestra la lista', () => {
    render(<Montado datos={{ ...info, title: '', changelog: [] }} />);
    expect(screen.getByText('Nueva versión del sistema lista')).toBeInTheDocument();
    expect(screen.queryByText('Novedades y Mejoras:')).toBeNull();
    expect(screen.queryByRole('button', { name: /Ver todas las novedades/ })).toBeNull();
  });

  it('descarga con avance, instala, y mientras tanto no deja cerrar', async () => {
    render(<Montado />);
    await userEvent.click(screen.getByRole('button', { name: 'Actualizar y Reiniciar' }));
    expect(puente.DownloadAndInstallUpdate).toHaveBeenCalledWith('https://descargas.example/tarvo-1.1.0');
    expect(screen.getByText('Descargando actualización...')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Cerrar ventana' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Recordar más tarde' })).toBeNull();

    emitir({ status: 'downloading', percent: 42.6, bytes: 446000, total: 1048576, message: '0.4 MB / 1.0 MB' });
    expect(screen.getByText('43%')).toBeInTheDocument();
    expect(screen.getByRole('progressbar', { name: 'Progreso de la descarga' })).toHaveAttribute('aria-valuenow', '43');
    expect(screen.getByText('0.4 MB / 1.0 MB')).toBeInTheDocument();

    emitir({ status: 'installing', percent: 100, bytes: 1048576, total: 1048576, message: 'Instalando actualización y reiniciando sistema...' });
    expect(screen.getByText('Instalando actualización...')).toBeInTheDocument();
    expect(screen.getByText('El sistema se cerrará en un instante y volverá a abrir con la versión nueva.')).toBeInTheDocument();
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.queryAllByRole('button').map((b) => b.textContent)).toEqual(['Ver todas las novedades en la web']);
  });

  it('un fallo de red antes de todo avance llega por el evento y por el rechazo; queda el último', async () => {
    let rechazar;
    puente.DownloadAndInstallUpdate.mockReturnValue(new Promise((_, r) => { rechazar = r; }));
    render(<Montado />);
    await userEvent.click(screen.getByRole('button', { name: 'Actualizar y Reiniciar' }));
    emitir({ status: 'error', percent: 0, bytes: 0, total: 0, message: 'Fallo de red: GET https://x/p: dial tcp: connect: connection refused' });
    expect(screen.getByRole('alert')).toHaveTextContent('Sin conexión a Internet');

    await act(async () => { rechazar(new Error('HTTP 404 al descargar instalador')); });
    const alerta = screen.getByRole('alert');
    expect(alerta).toHaveTextContent('No se pudo completar la actualización');
    expect(alerta).toHaveTextContent('HTTP 404 al descargar instalador');
    expect(screen.getByRole('button', { name: 'Continuar Facturando' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Cerrar ventana' })).toBeInTheDocument();

    // Retrying starts clean: no error, a new call.
    puente.DownloadAndInstallUpdate.mockRejectedValue(new Error(''));
    await userEvent.click(screen.getByRole('button', { name: 'Reintentar' }));
    expect(puente.DownloadAndInstallUpdate).toHaveBeenCalledTimes(2);
    expect(screen.getByRole('alert')).toHaveTextContent('Error iniciando la actualización');
  });

  it('un error sin mensaje en el evento dice "Error durante la descarga"', async () => {
    render(<Montado />);
    await userEvent.click(screen.getByRole('button', { name: 'Actualizar y Reiniciar' }));
    emitir({ status: 'error' });
    expect(screen.getByRole('alert')).toHaveTextContent('Error durante la descarga');
  });

  it('cerrado no escucha el avance, y al reabrirlo vuelve a reposo', async () => {
    const { rerender } = render(<Montado />);
    await userEvent.click(screen.getByRole('button', { name: 'Actualizar y Reiniciar' }));
    emitir({ status: 'error', message: 'HTTP 500 al descargar instalador' });
    rerender(<Montado abierto={false} />);
    expect(oyentes.get('update_progress').size).toBe(0);
    expect(screen.queryByRole('dialog')).toBeNull();

    rerender(<Montado />);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('button', { name: 'Actualizar y Reiniciar' })).toBeInTheDocument();
  });
});

describe('banner de actualización', () => {
  it('anuncia la versión y lleva al diálogo o se oculta', async () => {
    const onCerrar = vi.fn();
    const onActualizar = vi.fn();
    const { rerender } = render(<BannerActualizacion visible info={{ ...info, title: '' }} onCerrar={onCerrar} onActualizar={onActualizar} />);
    const banner = screen.getByRole('complementary', { name: 'Actualización Disponible' });
    expect(banner).toHaveTextContent('v1.1.0');
    expect(banner).toHaveTextContent('Nueva versión de Tarvo POS lista para instalar.');
    await userEvent.click(screen.getByRole('button', { name: 'Actualizar ahora' }));
    expect(onActualizar).toHaveBeenCalledTimes(1);
    await userEvent.click(screen.getByRole('button', { name: 'Después' }));
    await userEvent.click(screen.getByRole('button', { name: 'Cerrar' }));
    expect(onCerrar).toHaveBeenCalledTimes(2);

    rerender(<BannerActualizacion visible info={{ ...info, has_update: false }} onCerrar={onCerrar} />);
    expect(screen.queryByRole('complementary')).toBeNull();
  });
});
