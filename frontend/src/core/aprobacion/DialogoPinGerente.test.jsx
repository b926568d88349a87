import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import DialogoPinGerente from './DialogoPinGerente.jsx';
import { solicitarAprobacionGerente } from './solicitarAprobacionGerente.js';

const enlazado = {};

beforeEach(() => {
  for (const k of Object.keys(enlazado)) delete enlazado[k];
  enlazado.VerificarPin = vi.fn().mockResolvedValue(true);
  window.tarvo = { App: enlazado };
});
afterEach(() => {
  cleanup();
  delete window.tarvo;
});

// Opens the dialog and returns what the request settles with (or 'pendiente').
function pedir(descripcion, requiereMotivo) {
  const estado = { valor: 'pendiente' };
  let promesa;
  act(() => { promesa = solicitarAprobacionGerente(descripcion, requiereMotivo); });
  promesa.then((v) => { estado.valor = v; });
  return estado;
}
const campoPin = () => screen.getByPlaceholderText('••••');
const motivo = () => screen.queryByPlaceholderText('Escribe la razón detallada de la anulación...');
const teclado = () => within(screen.getByRole('group', { name: 'Teclado en pantalla' }));

describe('texto de aprobación', () => {
  it.each([
    ['acceder a la sección de administración', false, ' 1234 ', null, ' 1234 '],
    ['Aplicar descuento', false, '1234', null, '1234'],
    ['anular la orden entera impresa', true, '1234', '  Cliente se fue  ', '1234:::Cliente se fue'],
    ['anular la mesa: Mesa 4', false, '99', 'Error de comanda', '99:::Error de comanda'],
    ['Reembolsar venta', false, '5', 'Producto dañado', '5:::Producto dañado'],
    ['desvincular terminal de Tarvo Web', true, 'ab', 'Cambio de equipo', 'ab:::Cambio de equipo'],
  ])('%s (motivo obligatorio: %s)', async (descripcion, requiere, pin, razon, esperado) => {
    render(<DialogoPinGerente />);
    const r = pedir(descripcion, requiere);
    expect(screen.getByRole('heading', { name: 'Autorización requerida' })).toBeInTheDocument();
    expect(screen.getByText('Hola, ingresa tu PIN para autorizar esta acción de forma segura.')).toBeInTheDocument();
    expect(screen.getByTestId('descripcion-aprobacion')).toHaveTextContent(descripcion);
    expect(campoPin()).toHaveFocus();
    if (razon == null) {
      expect(motivo()).not.toBeInTheDocument();
    } else {
      expect(screen.getByText('Razón / Motivo de la Anulación')).toBeInTheDocument();
      expect(screen.getByText('* Obligatorio escribirlo')).toBeInTheDocument();
      await userEvent.type(motivo(), razon);
    }
    await userEvent.type(campoPin(), `${pin}{Enter}`);
    expect(enlazado.VerificarPin).toHaveBeenCalledWith(pin);
    await vi.waitFor(() => expect(r.valor).toBe(esperado));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('el diálogo', () => {
  it('un motivo en blanco detiene la confirmación sin consultar el PIN', async () => {
    render(<DialogoPinGerente />);
    const r = pedir('anular la mesa: Terraza', false);
    await userEvent.type(motivo(), '   ');
    await userEvent.type(campoPin(), '1234');
    await userEvent.click(screen.getByRole('button', { name: 'Confirmar' }));
    expect(screen.getByRole('alert')).toHaveTextContent('Debes escribir la razón o motivo de la anulación antes de confirmar.');
    expect(enlazado.VerificarPin).not.toHaveBeenCalled();
    expect(r.valor).toBe('pendiente');
  });

  it.each([
    ['rechazado', () => { enlazado.VerificarPin.mockResolvedValue(false); }, 'El PIN ingresado no es correcto. Por favor, verifica e inténtalo de nuevo.'],
    ['el terminal no responde', () => { enlazado.VerificarPin.mockRejectedValue(new Error('Fallo de conexión con el terminal')); }, 'Fallo de conexión con el terminal'],
    ['sin VerificarPin', () => { delete enlazado.VerificarPin; }, 'VerificarPin no disponible'],
  ])('%s: avisa, sigue abierto y teclear borra el aviso', async (_, preparar, texto) => {
    preparar();
    render(<DialogoPinGerente />);
    const r = pedir('Aplicar descuento');
    await userEvent.type(campoPin(), '0000{Enter}');
    expect(await screen.findByRole('alert')).toHaveTextContent(texto);
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    await userEvent.type(campoPin(), '1');
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    expect(r.valor).toBe('pendiente');
  });

  it('el teclado en pantalla escribe mayúsculas, borra y acepta', async () => {
    render(<DialogoPinGerente />);
    const r = pedir('Aplicar descuento');
    expect(teclado().getAllByRole('button').map((b) => b.textContent).join('')).toBe('1234567890⌫QWERTYUIOPAceptarASDFGHJKLZXCVBNM');
    for (const t of ['1', 'Q', '9', '⌫', 'Z']) await userEvent.click(teclado().getByRole('button', { name: t }));
    expect(campoPin()).toHaveValue('1QZ');
    await userEvent.click(teclado().getByRole('button', { name: 'Aceptar' }));
    expect(enlazado.VerificarPin).toHaveBeenCalledWith('1QZ');
    await vi.waitFor(() => expect(r.valor).toBe('1QZ'));
  });

  it('Cancelar cierra sin cumplir la solicitud y la siguiente empieza vacía', async () => {
    render(<DialogoPinGerente />);
    const r = pedir('anular la orden entera impresa', true);
    await userEvent.type(motivo(), 'algo');
    await userEvent.type(campoPin(), '12');
    await userEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await act(async () => {});
    expect(r.valor).toBe('pendiente');
    pedir('anular la orden entera impresa', true);
    expect(campoPin()).toHaveValue('');
    expect(motivo()).toHaveValue('');
  });
});
