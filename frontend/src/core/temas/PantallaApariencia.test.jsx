import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import PantallaAparienciaSola from './PantallaApariencia.jsx';
import { ProveedorAjustes } from '../ajustes/ProveedorAjustes.jsx';

const puente = { GetConfig: vi.fn(), SaveConfigApariencia: vi.fn() };
vi.mock('../puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente }));
// The screen reads the settings that the page shares, from a back end in place.
const PantallaApariencia = () => <ProveedorAjustes><PantallaAparienciaSola /></ProveedorAjustes>;

const guardado = { idioma: 'es', esquema_colores: 'gris', diseno: 'visual', filas_cuadricula: 20, columnas_cuadricula: 1, teclado_virtual: false, zoom: 110 };

beforeEach(() => {
  puente.GetConfig.mockResolvedValue(guardado);
  puente.SaveConfigApariencia.mockResolvedValue(undefined);
  window.tarvo = { App: {} };
  // jsdom has no zoom of its own: every case starts from the same blank one.
  document.body.style.zoom = '';
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  localStorage.clear();
  document.documentElement.className = '';
  document.documentElement.removeAttribute('data-theme');
  document.body.style.zoom = '';
  delete window.tarvo;
});

const guardar = () => userEvent.click(screen.getByRole('button', { name: 'Guardar Cambios' }));

describe('pantalla de apariencia', () => {
  it('carga los ajustes, aplica su tema y respeta los límites 1 a 20', async () => {
    render(<PantallaApariencia />);
    expect(screen.getByText('Cargando configuración...')).toBeInTheDocument();
    expect(await screen.findByRole('heading', { name: 'Estilo de la aplicación' })).toBeInTheDocument();
    expect(document.documentElement).toHaveClass('theme-gray');
    expect(screen.getByLabelText('Esquema de colores')).toHaveDisplayValue('Gris');
    expect(screen.getByLabelText('Zoom')).toHaveDisplayValue('110%');

    await userEvent.click(screen.getByRole('button', { name: 'Más filas' }));
    await userEvent.click(screen.getByRole('button', { name: 'Menos columnas' }));
    expect(screen.getByLabelText('Filas')).toHaveTextContent('20');
    expect(screen.getByLabelText('Columnas')).toHaveTextContent('1');
    await userEvent.click(screen.getByRole('button', { name: 'Menos filas' }));
    expect(screen.getByLabelText('Filas')).toHaveTextContent('19');
  });

  it('elegir un esquema lo aplica al momento, antes de guardar', async () => {
    render(<PantallaApariencia />);
    await userEvent.selectOptions(await screen.findByLabelText('Esquema de colores'), 'Claro');
    expect(document.documentElement).toHaveClass('light', 'theme-claro');
    expect(puente.SaveConfigApariencia).not.toHaveBeenCalled();
  });

  it('guardar escribe los siete valores, el modo y lo anuncia', async () => {
    const anuncio = vi.fn();
    window.addEventListener('tarvo_pos_diseno_cambiado', anuncio);
    render(<PantallaApariencia />);
    await userEvent.selectOptions(await screen.findByLabelText('Modo de interfaz'), 'estandar');
    await userEvent.selectOptions(screen.getByLabelText('Idioma'), 'en');
    await userEvent.click(screen.getByRole('switch', { name: 'Habilitar teclado virtual' }));
    await userEvent.selectOptions(screen.getByLabelText('Zoom'), '150%');
    await guardar();
    window.removeEventListener('tarvo_pos_diseno_cambiado', anuncio);

    expect(puente.SaveConfigApariencia).toHaveBeenCalledWith('en', 'gris', 'estandar', 20, 1, true, 150);
    expect(localStorage.getItem('tarvo_pos_diseno')).toBe('estandar');
    expect(anuncio.mock.calls[0][0].detail).toBe('estandar');
    expect(screen.getByText('Apariencia guardada y aplicada correctamente.')).toHaveAttribute('role', 'status');
  });

  it.each([
    [100, '120%', '1.2'],
    [120, '100%', '1'],
  ])('guardado en %s %%, guardar %s aplica el zoom al momento', async (antes, elegido, zoom) => {
    puente.GetConfig.mockResolvedValue({ ...guardado, zoom: antes });
    render(<PantallaApariencia />);
    await userEvent.selectOptions(await screen.findByLabelText('Zoom'), elegido);
    expect(document.body.style.zoom).toBe('');
    await guardar();
    expect(document.body.style.zoom).toBe(zoom);
  });

  it('mientras guarda dice "Guardando..." y un fallo se muestra en rojo', async () => {
    let rechazar;
    puente.SaveConfigApariencia.mockReturnValue(new Promise((_, r) => { rechazar = r; }));
    render(<PantallaApariencia />);
    await screen.findByRole('heading', { name: 'Estilo de la aplicación' });
    await guardar();
    expect(screen.getByRole('button', { name: 'Guardando...' })).toBeDisabled();
    rechazar(new Error('database is locked'));
    expect(await screen.findByRole('alert')).toHaveTextContent('database is locked');
    expect(document.body.style.zoom).toBe('');
    expect(screen.getByRole('button', { name: 'Guardar Cambios' })).toBeEnabled();
  });

  it('sin ajustes legibles muestra los valores por defecto', async () => {
    const consola = vi.spyOn(console, 'error').mockImplementation(() => {});
    puente.GetConfig.mockRejectedValue(new Error('sin base'));
    localStorage.setItem('tarvo_pos_diseno', 'estandar');
    render(<PantallaApariencia />);
    expect(await screen.findByLabelText('Esquema de colores')).toHaveDisplayValue('Oscuro');
    expect(screen.getByLabelText('Modo de interfaz')).toHaveDisplayValue(/Modo Estándar/);
    expect(screen.getByLabelText('Filas')).toHaveTextContent('5');
    expect(screen.getByLabelText('Zoom')).toHaveDisplayValue('100%');
    consola.mockRestore();
  });
});
