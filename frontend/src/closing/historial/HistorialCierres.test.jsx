// The count screen's save and its history tab, with a fake back end where
// the page looks for it and the confirmation answered through its window event.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProveedorPuente } from '../../core/puente/usePuenteApp.js';
import { ProveedorAjustes } from '../../core/ajustes/ProveedorAjustes.jsx';
import { EVENTO_CONFIRMAR } from '../../core/dialogos/confirmar.js';
import { fechaOperativaZona } from '../../core/fechas/zonaEmpresa.js';
import operacionesCore from '../../core/operaciones.js';
import operacionesPos from '../../pos/operaciones.js';
import operacionesCierre from '../operaciones.js';
import CierreCaja from '../CierreCaja.jsx';
import { CLAVE_ANTIGUA, claveBorrador } from '../cuadre/borrador.js';
import { AVISO_GUARDADO } from '../cuadre/guardarCuadre.js';
import { AVISO_IMPRESO } from './useHistorialCierres.js';

const OPERACIONES = { ...operacionesCore, ...operacionesPos, ...operacionesCierre };
const SEDE = 'sede-1';
const HOY = fechaOperativaZona('America/Caracas');
const ANA = { pagoId: 'p1', facturaId: 'f1', numeroDocumento: 'F-1', cliente: 'Ana', ventaMonto: 10, referencia: '123456' };
const CIERRE = {
  id: 'cierre-a1b2c3d4', turno: '', fecha_cierre: HOY, hora_cierre: '18:40', cajero: 'Ana', sincronizado: false,
  total_fisico_usd: 10, total_esperado_usd: 10, diferencia_usd: 0, tasa_cambio: 40,
  efectivo_usd: 0, efectivo_bs: 0, bancos_usd: 0, bancos_bs: 400, observaciones: 'Sin novedad', transacciones: [],
};
const DE_LA_NUBE = {
  id: 'c4a1e7d2-5b3f-4c8e-9a1d-7e2f4b6c8d02', turno: 'Turno 1', fecha_cierre: '2026-12-15', sede_nombre: 'Sede Principal', usuario_nombre: 'maria', sincronizado: true,
  total_fisico: 38, total_sistema: 40, diferencia: -2, tasa_cambio: 52.35, real_efectivo_usd: 38,
};

let config;
let App;
let historial;
let respuestas;
// What the back end has not counted yet: a saved count takes it.
let sinContar;
const pedidas = vi.fn();
const responder = (e) => { pedidas(e.detail); e.detail.resolver(respuestas.shift() ?? true); };
beforeEach(() => {
  config = { sede_id: SEDE, tasa_bcv_nube: 40, zona_horaria: 'America/Caracas', modo_cierre: 'TURNOS' };
  historial = [];
  respuestas = [];
  sinContar = true;
  pedidas.mockClear();
  App = {
    GetConfig: vi.fn(async () => config),
    ObtenerMetodosPagoDetallados: vi.fn(async () => []),
    ObtenerCierreMulticuentaPorFecha: vi.fn(async () => (sinContar ? { 'Pago Móvil': 10 } : {})),
    ObtenerClientesTurnoPorFecha: vi.fn(async () => (sinContar ? { 'Pago Móvil': [ANA] } : {})),
    ObtenerHistorialCierresTurno: vi.fn(async () => historial),
    SincronizarCierresTurnoNube: vi.fn(async () => 0),
    GuardarCuadreDetallado: vi.fn(async () => { historial = [CIERRE]; sinContar = false; return null; }),
    LimpiarDraftCierreSQLite: vi.fn(async () => null),
    ImprimirTicketCierreTurno: vi.fn(async () => null),
  };
  window.tarvo = { App };
  window.addEventListener(EVENTO_CONFIRMAR, responder);
});
afterEach(() => {
  window.removeEventListener(EVENTO_CONFIRMAR, responder);
  vi.restoreAllMocks();
  delete window.tarvo;
  localStorage.clear();
});

const montar = (props = {}) => render(<ProveedorPuente operaciones={OPERACIONES}><ProveedorAjustes><CierreCaja {...props} /></ProveedorAjustes></ProveedorPuente>);
const cargado = () => screen.findByRole('heading', { name: 'Cierre de Caja' });
const guardar = () => screen.getByRole('button', { name: 'Guardar Verificación' });
const pestanaHistorial = () => screen.getByRole('tab', { name: /^Historial de Cierres/ });

describe('Guardar Verificación en la pantalla', () => {
  it('guarda una vez, limpia los borradores, vacía el conteo y abre el historial con el cierre', async () => {
    const mostrarAviso = vi.fn();
    localStorage.setItem(CLAVE_ANTIGUA, '{}');
    localStorage.setItem(claveBorrador(SEDE), '{}');
    montar({ mostrarAviso });
    await cargado();
    const pm = screen.getByRole('region', { name: 'Pago Móvil' });
    await userEvent.click(within(pm).getByRole('button', { expanded: false }));
    await userEvent.type(within(pm).getByLabelText('Monto de la fila 1'), '400');
    await userEvent.dblClick(guardar());
    await waitFor(() => expect(mostrarAviso).toHaveBeenCalledWith(true, AVISO_GUARDADO));
    expect(pedidas).toHaveBeenCalledTimes(1);
    expect(pedidas.mock.calls[0][0].titulo).toBe('Guardar Verificación Física');
    expect(App.GuardarCuadreDetallado).toHaveBeenCalledTimes(1);
    const args = App.GuardarCuadreDetallado.mock.calls[0];
    expect(args).toHaveLength(11);
    expect(args[0]).toBe(HOY);
    expect(args[2]).toContainEqual({ metodo: 'Pago Móvil', banco: 'N/A', referencia: '123456', cliente: 'Ana', monto: 400, moneda: 'VES' });
    expect(args[8]).toBe(400);
    expect(localStorage.getItem(CLAVE_ANTIGUA)).toBeNull();
    expect(App.LimpiarDraftCierreSQLite).toHaveBeenCalledWith(SEDE);
    // The next count is read at once, from what is left uncounted: whatever
    // draft it keeps holds nothing of the saved one.
    await waitFor(() => expect(App.ObtenerCierreMulticuentaPorFecha.mock.calls.length).toBeGreaterThanOrEqual(2));
    const siguiente = JSON.parse(localStorage.getItem(claveBorrador(SEDE)) ?? '{"transacciones":[]}');
    expect(siguiente.transacciones.filter((f) => f.monto !== '' || f.cliente === 'Ana')).toEqual([]);
    expect(pestanaHistorial()).toHaveAttribute('aria-selected', 'true');
    expect(await screen.findByRole('listitem', { name: 'Cierre #B2C3D4' })).toBeInTheDocument();
    expect(pestanaHistorial()).toHaveTextContent('Historial de Cierres (1)');
    await userEvent.click(screen.getByRole('tab', { name: 'Arqueo Actual' }));
    expect(within(screen.getByRole('region', { name: 'Pago Móvil' })).getByText(/^Físico: /)).toHaveTextContent('Físico: $0,00');
  });

  it.each([
    ['un rechazo del back end', () => App.GuardarCuadreDetallado.mockRejectedValue(new Error('ya existe un cierre general para la fecha')),
      'Error guardando cierre: ya existe un cierre general para la fecha'],
    ['un back end sin la operación', () => delete App.GuardarCuadreDetallado, 'Error: Función de guardado no disponible en el backend.'],
  ])('%s deja el conteo y sus borradores', async (_, preparar, aviso) => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const mostrarAviso = vi.fn();
    preparar();
    localStorage.setItem(claveBorrador(SEDE), '{}');
    montar({ mostrarAviso });
    await cargado();
    // The screen keeps its count as a draft as soon as it has loaded: the
    // stored one is the loaded count, not the '{}' put there above.
    const borrador = await waitFor(() => {
      const guardado = localStorage.getItem(claveBorrador(SEDE));
      expect(JSON.parse(guardado).transacciones)
        .toContainEqual(expect.objectContaining({ metodo: 'Pago Móvil', cliente: 'Ana', referencia: '123456' }));
      return guardado;
    });
    await userEvent.click(guardar());
    await waitFor(() => expect(mostrarAviso).toHaveBeenCalledWith(false, aviso));
    expect(localStorage.getItem(claveBorrador(SEDE))).toBe(borrador);
    expect(App.LimpiarDraftCierreSQLite).not.toHaveBeenCalled();
    expect(screen.getByRole('tab', { name: 'Arqueo Actual' })).toHaveAttribute('aria-selected', 'true');
    expect(guardar()).toBeEnabled();
  });

  it('en cierre general con el día ya cerrado: la franja, el botón deshabilitado y "Ver en Historial"', async () => {
    config.modo_cierre = 'GENERAL';
    historial = [CIERRE];
    montar();
    await cargado();
    expect(screen.getByText(`Esta sede opera con Cierre General Diario y ya registró su cierre del ${HOY}`)).toBeInTheDocument();
    expect(screen.getByText('Para modificar este arqueo o evitar duplicados (Cierre General), consúltalo en Historial o edítalo desde Tarvo Web.')).toBeInTheDocument();
    expect(guardar()).toBeDisabled();
    const lecturas = App.ObtenerHistorialCierresTurno.mock.calls.length;
    await userEvent.click(screen.getByRole('button', { name: 'Ver en Historial' }));
    expect(pestanaHistorial()).toHaveAttribute('aria-selected', 'true');
    await waitFor(() => expect(App.ObtenerHistorialCierresTurno.mock.calls.length).toBeGreaterThan(lecturas));
  });

  it('en cierre general, tras guardar, la franja nombra "Cierre General"', async () => {
    config.modo_cierre = 'GENERAL';
    montar();
    await cargado();
    expect(guardar()).toBeEnabled();
    await userEvent.click(guardar());
    await screen.findByRole('listitem', { name: 'Cierre #B2C3D4' });
    await userEvent.click(screen.getByRole('tab', { name: 'Arqueo Actual' }));
    expect(screen.getByText(/evitar duplicados \(Cierre General\)/)).toBeInTheDocument();
    expect(guardar()).toBeDisabled();
  });
});

describe('Historial de Cierres', () => {
  const abrirHistorial = async () => {
    await cargado();
    await userEvent.click(pestanaHistorial());
  };

  it('la lista con sus rótulos, cifras e insignias, y el detalle', async () => {
    historial = [CIERRE, DE_LA_NUBE];
    montar();
    await abrirHistorial();
    expect(pestanaHistorial()).toHaveTextContent('Historial de Cierres (2)');
    const propio = await screen.findByRole('listitem', { name: 'Cierre #B2C3D4' });
    expect(propio).toHaveTextContent('Guardado Local (Offline)');
    expect(propio).toHaveTextContent(`Fecha: ${HOY} • Hora: 18:40 • Cajero: Ana`);
    expect(within(propio).getByText('✓ Cuadrado')).toBeInTheDocument();
    expect(propio).toHaveTextContent('Bancos Bs: Bs 400,00');
    expect(propio).toHaveTextContent('"Sin novedad"');
    const nube = screen.getByRole('listitem', { name: 'Cierre de Turno 1' });
    expect(nube).toHaveTextContent('Sincronizado en Nube');
    expect(nube).toHaveTextContent('Fecha: 2026-12-15 • Cajero: maria');
    expect(within(nube).getByText('-$2,00')).toHaveClass('text-red-600');
    expect(nube).toHaveTextContent('Efectivo USD: $38,00');
    expect(nube).toHaveTextContent('52,35 Bs/$');

    await userEvent.click(within(nube).getByRole('button', { name: 'Ver Detalle' }));
    const detalle = screen.getByRole('region', { name: 'Detalle de Cierre' });
    expect(detalle).toHaveTextContent('15/12/2026 - Sede Principal • Turno 1');
    expect(within(detalle).getByRole('group', { name: 'EFECTIVO USD' })).toHaveTextContent('Caja Gaveta');
    await userEvent.click(within(detalle).getByRole('button', { name: 'Volver' }));
    expect(screen.getByRole('listitem', { name: 'Cierre de Turno 1' })).toBeInTheDocument();
  });

  it('sin cierres, el texto de la lista vacía', async () => {
    montar();
    await abrirHistorial();
    expect(await screen.findByText('No hay cierres de turno registrados aún')).toBeInTheDocument();
    expect(pestanaHistorial()).toHaveTextContent(/^\s*Historial de Cierres\s*$/);
  });

  it.each([
    ['en línea, lo traído de la nube relee', true, 2, 2],
    ['en línea, sin nada nuevo, una lectura', true, 0, 1],
    ['sin red no pide a la nube', false, 0, 1],
  ])('%s', async (_, enLinea, traidos, lecturas) => {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(enLinea);
    App.SincronizarCierresTurnoNube.mockResolvedValue(traidos);
    montar();
    await cargado();
    // Plus one: the count itself reads the date's last saved count as it opens.
    await waitFor(() => expect(App.ObtenerHistorialCierresTurno).toHaveBeenCalledTimes(lecturas + 1));
    expect(App.SincronizarCierresTurnoNube).toHaveBeenCalledTimes(enLinea ? 1 : 0);
  });

  it.each([
    ['impreso', async () => null, [true, AVISO_IMPRESO]],
    ['un fallo', async () => { throw new Error('sin papel'); }, [false, 'Error imprimiendo ticket: sin papel']],
    ['sin la operación en el back end', null, null],
  ])('Reimprimir Ticket: %s', async (_, imprimir, aviso) => {
    if (imprimir) App.ImprimirTicketCierreTurno.mockImplementation(imprimir); else delete App.ImprimirTicketCierreTurno;
    let soltar;
    if (imprimir) {
      const original = App.ImprimirTicketCierreTurno.getMockImplementation();
      App.ImprimirTicketCierreTurno.mockImplementation(() => new Promise((r) => { soltar = () => r(Promise.resolve().then(original)); }));
    }
    const mostrarAviso = vi.fn();
    historial = [CIERRE];
    montar({ mostrarAviso });
    await abrirHistorial();
    const boton = within(await screen.findByRole('listitem', { name: 'Cierre #B2C3D4' })).getByRole('button', { name: 'Reimprimir Ticket' });
    await userEvent.click(boton);
    if (imprimir) {
      expect(boton).toBeDisabled();
      soltar();
      await waitFor(() => expect(mostrarAviso).toHaveBeenCalledWith(...aviso));
      expect(App.ImprimirTicketCierreTurno).toHaveBeenCalledWith(CIERRE.id);
    }
    await waitFor(() => expect(boton).toBeEnabled());
    if (!imprimir) expect(mostrarAviso).not.toHaveBeenCalled();
  });
});
