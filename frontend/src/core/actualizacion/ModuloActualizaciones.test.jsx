import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import ModuloActualizaciones from './ModuloActualizaciones.jsx';

const puente = { GetAppVersion: vi.fn(), CheckForUpdates: vi.fn(), DownloadAndInstallUpdate: vi.fn() };
vi.mock('../puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente, objetoEnlazado: () => null }));

const alDia = { current_version: '1.0.99', latest_version: '1.0.99', has_update: false, changelog: [] };

beforeEach(() => {
  puente.GetAppVersion.mockResolvedValue('1.0.99');
  puente.CheckForUpdates.mockResolvedValue(alDia);
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

const estado = () => screen.getByRole('status');

describe('módulo de actualizaciones de los ajustes', () => {
  it('muestra la versión del terminal, y 1.0.0 mientras no responde', async () => {
    let responder;
    puente.GetAppVersion.mockReturnValue(new Promise((r) => { responder = r; }));
    render(<ModuloActualizaciones />);
    expect(screen.getByText('v1.0.0')).toBeInTheDocument();
    expect(estado()).toHaveTextContent('Módulo de auto-actualizaciones desatendidas');
    await act(async () => { responder('1.0.99'); });
    expect(screen.getByText('v1.0.99')).toBeInTheDocument();
  });

  it.each([
    ['al día', alDia, 'Tu sistema está al día con la última versión (v1.0.99)', false],
    ['con error en el resultado', { ...alDia, error: 'No se pudo conectar al servidor de actualizaciones: HTTP 503' },
      'Tu sistema está al día con la última versión (v1.0.99)', false],
    ['con versión nueva', { ...alDia, latest_version: '1.1.0', has_update: true }, '¡Nueva versión v1.1.0 disponible!', true],
  ])('una búsqueda %s', async (_, resultado, texto, abreDialogo) => {
    puente.CheckForUpdates.mockResolvedValue(resultado);
    render(<ModuloActualizaciones />);
    await userEvent.click(screen.getByRole('button', { name: 'Buscar Actualizaciones' }));
    expect(estado()).toHaveTextContent(texto);
    expect(screen.queryByRole('dialog') != null).toBe(abreDialogo);
  });

  it('mientras busca queda deshabilitado, y un fallo se lee en la línea de estado', async () => {
    let rechazar;
    puente.CheckForUpdates.mockReturnValue(new Promise((_, r) => { rechazar = r; }));
    render(<ModuloActualizaciones />);
    await userEvent.click(screen.getByRole('button', { name: 'Buscar Actualizaciones' }));
    expect(screen.getByRole('button', { name: 'Buscando...' })).toBeDisabled();
    expect(estado()).toHaveTextContent('');
    await act(async () => { rechazar(new Error('')); });
    expect(estado()).toHaveTextContent('Error al conectar con el servidor: Fallo de red');
    expect(screen.getByRole('button', { name: 'Buscar Actualizaciones' })).toBeEnabled();
  });
});
