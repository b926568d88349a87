import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import FinalizarDia, { DESCRIPCION_Z } from './FinalizarDia.jsx';
import { EVENTO_APROBACION } from '../core/aprobacion/solicitarAprobacionGerente.js';
import { metodosDeTarjeta, normalizarDetalle, iconoMetodo } from './finalizar/resumen.js';
import { VIGENCIA_MS, adelantarResumen } from './finalizar/lecturaResumen.js';

const puente = {
  GetPrinterConfig: vi.fn(),
  ObtenerDetalleCierre: vi.fn(),
  ImprimirReporteX: vi.fn(),
  ProcesarCierreZ: vi.fn(),
  ObtenerHistorialCierresZ: vi.fn(),
  ReimprimirReporteZ: vi.fn(),
};
vi.mock('../core/puente/usePuenteApp.js', () => ({ usePuenteApp: () => puente }));

const detalle = {
  ventas_brutas: 150, total_reembolsos: 8, total_descuentos: 5, total_credito: 50, venta_neta: 142,
  cantidad_ventas: 2, cantidad_devoluciones: 1, cantidad_descuentos: 1, cantidad_creditos: 1, numero_informe: 3,
  primer_documento: '430de216-cd1', ultimo_documento: 'c75f16cc-bd8', tasa_bcv: 40,
  metodos_ordenados: ['Efectivo USD', 'Zelle'],
  por_metodo: { 'Efectivo USD': 100, Zelle: 0, Crédito: 50 },
  ventas_por_metodo: { Crédito: 50, 'Efectivo USD': 100, Zelle: 0 },
  reembolsos_por_metodo: { 'Pago Móvil': 8 },
};
const mostrarAviso = vi.fn();
const recarga = vi.fn();

beforeEach(() => {
  puente.GetPrinterConfig.mockResolvedValue({ recibo_moneda: 'usd' });
  puente.ObtenerDetalleCierre.mockResolvedValue(detalle);
  puente.ImprimirReporteX.mockResolvedValue(null);
  puente.ProcesarCierreZ.mockResolvedValue(null);
  puente.ObtenerHistorialCierresZ.mockResolvedValue(null);
  puente.ReimprimirReporteZ.mockResolvedValue(null);
  Object.defineProperty(window, 'location', { configurable: true, value: { ...window.location, reload: recarga } });
});
afterEach(() => {
  cleanup();
  // Values queued with *Once by a test that ended early must not reach the next.
  vi.resetAllMocks();
});

async function abrir() {
  render(<FinalizarDia mostrarAviso={mostrarAviso} />);
  await screen.findByText('Transacciones del turno:');
  await waitFor(() => expect(screen.getByText('2 ventas')).toBeInTheDocument());
}
const metodos = () => within(screen.getByRole('list', { name: 'Métodos de pago' })).getAllByRole('listitem')
  .map((li) => li.textContent);

describe('lo leído al abrir el menú', () => {
  it.each([
    ['reciente: se pinta con la pantalla y la lectura nueva lo reemplaza', 0, null, true],
    ['de hace más de 10 s: la pantalla abre vacía', VIGENCIA_MS + 1, null, false],
    ['fallido: la pantalla abre vacía', 0, new Error('sin puente'), false],
  ])('%s', async (_, edad, falla, visto) => {
    if (falla) puente.ObtenerDetalleCierre.mockRejectedValueOnce(falla);
    else puente.ObtenerDetalleCierre.mockResolvedValueOnce(detalle);
    puente.ObtenerDetalleCierre.mockResolvedValueOnce({ ...detalle, cantidad_ventas: 3 });
    const ahora = Date.now();
    adelantarResumen(puente);
    await new Promise((r) => { setTimeout(r, 0); });
    const reloj = vi.spyOn(Date, 'now').mockReturnValue(ahora + edad);
    render(<FinalizarDia mostrarAviso={mostrarAviso} />);
    expect(screen.queryByText('2 ventas') !== null).toBe(visto);
    expect(await screen.findByText('3 ventas')).toBeInTheDocument();
    expect(puente.ObtenerDetalleCierre).toHaveBeenCalledTimes(2);
    reloj.mockRestore();
  });
});

describe('el resumen recibido', () => {
  it('se normaliza sin romper la pantalla', () => {
    const d = normalizarDetalle({ ventas_brutas: '12.5', venta_neta: 'x', numero_informe: null, tasa_bcv: undefined,
      metodos_ordenados: 'Zelle', ventas_por_metodo: [1], por_metodo: { A: 'no' }, primer_documento: 7 });
    expect(d.ventas_brutas).toBe(12.5);
    expect(d.venta_neta).toBe(0);
    expect(d.numero_informe).toBe(1);
    expect(d.tasa_bcv).toBe(1);
    expect(d.metodos_ordenados).toEqual([]);
    expect(d.ventas_por_metodo).toEqual({});
    expect(d.por_metodo).toEqual({ A: 0 });
    expect(d.primer_documento).toBe('');
    expect(normalizarDetalle(null).reembolsos_por_metodo).toEqual({});
  });

  it('lista los ordenados, luego las demás claves y al final Crédito', () => {
    const d = normalizarDetalle({ metodos_ordenados: [' Zelle', 'Zelle', '', 'Efectivo USD'],
      ventas_por_metodo: { Zelle: 1, Otros: 2, Cashea: 3 } });
    expect(metodosDeTarjeta(d).map((m) => m.nombre)).toEqual(['Zelle', 'Efectivo USD', 'Otros', 'Cashea', 'Crédito']);
    expect(metodosDeTarjeta(normalizarDetalle({})).map((m) => m.nombre)).toEqual(['Crédito']);
  });

  it('elige el icono por la primera coincidencia', () => {
    const color = (n) => iconoMetodo(n).color;
    expect(color('Tarjeta de Crédito')).toBe('text-orange-500');
    expect(color('Cashea USD')).toBe('text-amber-500');
    expect(color('Efectivo Bs')).toBe('text-emerald-500');
    expect(color('Pago Móvil')).toBe('text-blue-500');
    expect(color('USDT')).toBe('text-yellow-500');
    expect(color('Banesco')).toBe('text-indigo-500');
  });
});

describe('Finalizar Día', () => {
  it('abre en la moneda de los recibos y muestra los importes de cada modo', async () => {
    await abrir();
    expect(screen.getByRole('button', { name: 'Dólares ($)' })).toHaveAttribute('aria-pressed', 'true');
    expect(metodos()).toEqual(['Efectivo USD:$100,00', 'Zelle:$0,00', 'Crédito:$50,00']);
    expect(screen.getByText('Devoluciones registradas:')).toBeInTheDocument();
    // The range by the numbers the receipts print.
    expect(screen.getByText('430DE216 → C75F16CC')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('button', { name: 'Bolívares (Bs)' }));
    expect(metodos()).toEqual(['Efectivo USD:Bs 4.000,00', 'Zelle:Bs 0,00', 'Crédito:Bs 2.000,00']);
    expect(screen.getByText('Tasa BCV: 40,00 Bs/$')).toBeInTheDocument();

    await userEvent.click(screen.getByRole('button', { name: 'Ambos ($/Bs)' }));
    // A zero keeps no bolívar line and is dimmed.
    expect(metodos()).toEqual(['Efectivo USD:$100,00Bs 4.000,00', 'Zelle:$0,00', 'Crédito:$50,00Bs 2.000,00']);
    expect(screen.getByText('≈ Bs 5.680,00 (Tasa: 40,00)')).toBeInTheDocument();
  });

  it('una moneda desconocida deja ambos', async () => {
    puente.GetPrinterConfig.mockResolvedValue({ recibo_moneda: 'eur' });
    await abrir();
    expect(screen.getByRole('button', { name: 'Ambos ($/Bs)' })).toHaveAttribute('aria-pressed', 'true');
  });

  it('un X que falla deja el diálogo abierto con el error', async () => {
    puente.ImprimirReporteX.mockRejectedValue(new Error('no hay impresora de recibos configurada en los Ajustes'));
    await abrir();
    await userEvent.click(screen.getByRole('button', { name: /Reporte X/ }));
    const dialogo = screen.getByRole('dialog', { name: 'Imprimir Reporte X' });
    await userEvent.click(within(dialogo).getByRole('radio', { name: /Solo en Bolívares/ }));
    await userEvent.click(within(dialogo).getByRole('button', { name: 'Imprimir Reporte X' }));
    await waitFor(() => expect(mostrarAviso).toHaveBeenCalledWith(false,
      'Error al procesar: no hay impresora de recibos configurada en los Ajustes'));
    expect(puente.ImprimirReporteX).toHaveBeenCalledWith({}, 'bs');
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    expect(within(dialogo).getByRole('radio', { name: /Solo en Bolívares/ })).toHaveAttribute('aria-checked', 'true');
  });

  it('un X enviado cierra el diálogo; un doble clic envía una vez', async () => {
    let soltar;
    puente.ImprimirReporteX.mockReturnValue(new Promise((r) => { soltar = r; }));
    await abrir();
    await userEvent.click(screen.getByRole('button', { name: /Reporte X/ }));
    const confirmar = within(screen.getByRole('dialog')).getByRole('button', { name: 'Imprimir Reporte X' });
    await userEvent.dblClick(confirmar);
    expect(await screen.findByText('Procesando...')).toBeInTheDocument();
    soltar(null);
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(puente.ImprimirReporteX).toHaveBeenCalledTimes(1);
    expect(mostrarAviso).toHaveBeenCalledWith(true, 'Reporte X enviado a la impresora en Dólares ($).');
    expect(recarga).not.toHaveBeenCalled();
  });

  it('un Z pide el PIN del gerente; sin él no se cierra nada', async () => {
    const pedidas = [];
    const pedir = (e) => pedidas.push(e.detail);
    window.addEventListener(EVENTO_APROBACION, pedir);
    try {
      await abrir();
      await userEvent.click(screen.getByRole('button', { name: /Cierre Z/ }));
      const dialogo = screen.getByRole('dialog', { name: 'Confirmar Cierre Z' });
      await userEvent.click(within(dialogo).getByRole('button', { name: 'Confirmar Cierre Z' }));
      await waitFor(() => expect(pedidas).toHaveLength(1));
      expect(pedidas[0]).toMatchObject({ descripcion: DESCRIPCION_Z, requiereMotivo: false });
      // The approval has not come: nothing is processed, the dialog stays.
      expect(puente.ProcesarCierreZ).not.toHaveBeenCalled();
      expect(screen.getByRole('dialog', { name: 'Confirmar Cierre Z' })).toBeInTheDocument();
    } finally {
      window.removeEventListener(EVENTO_APROBACION, pedir);
    }
  });

  it('un Z aprobado se procesa, avisa y lee el periodo nuevo sin recargar la página', async () => {
    const aprobar = (e) => e.detail.resolver('2468');
    window.addEventListener(EVENTO_APROBACION, aprobar);
    try {
      await abrir();
      await userEvent.click(screen.getByRole('button', { name: /Cierre Z/ }));
      const dialogo = screen.getByRole('dialog', { name: 'Confirmar Cierre Z' });
      expect(within(dialogo).getByText('Cierre definitivo de turno. Se guardará el corte y sincronizará con la nube.')).toBeInTheDocument();
      expect(within(dialogo).getAllByText('Bs 5.680,00')).toHaveLength(2);  // the equivalent and the bolívar choice
      puente.ObtenerDetalleCierre.mockResolvedValue({ ...detalle, cantidad_ventas: 0, numero_informe: 4, ventas_brutas: 0, venta_neta: 0 });
      await userEvent.click(within(dialogo).getByRole('button', { name: 'Confirmar Cierre Z' }));
      await waitFor(() => expect(mostrarAviso).toHaveBeenCalledWith(true, 'Cierre Z procesado exitosamente en Dólares ($).'));
      expect(puente.ProcesarCierreZ).toHaveBeenCalledWith({}, 'usd', '2468');
      expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
      expect(await screen.findByText('0 ventas')).toBeInTheDocument();
      expect(screen.getByText('#4')).toBeInTheDocument();
      expect(recarga).not.toHaveBeenCalled();
    } finally {
      window.removeEventListener(EVENTO_APROBACION, aprobar);
    }
  });

  it('el historial lista los Z y los reimprime', async () => {
    puente.ObtenerHistorialCierresZ.mockResolvedValue([
      { id: 20, numero_informe: 2, fecha_cierre: '2026-12-14T21:05:09-04:00', venta_neta: 142, ventas_brutas: 150,
        tasa_bcv: 40, cantidad_ventas: 2, primer_documento: '430de216-cd1', ultimo_documento: 'c75f16cc-bd8',
        por_metodo: { 'Efectivo USD': 100, Zelle: 0 } },
      { id: 10, numero_informe: 1, fecha_cierre: '2026-12-13T21:00:00-04:00', venta_neta: 9, tasa_bcv: 1, por_metodo: null },
    ]);
    puente.ReimprimirReporteZ.mockRejectedValueOnce(new Error('error decodificando informe: x'));
    await abrir();
    await userEvent.click(screen.getByRole('tab', { name: 'Historial de Informes' }));
    const lista = await screen.findByRole('list', { name: 'Reportes Z' });
    const tarjetas = within(lista).getAllByRole('listitem').filter((li) => li.parentElement === lista);
    expect(tarjetas).toHaveLength(2);
    expect(within(tarjetas[0]).getByText('Efectivo USD: $100,00')).toBeInTheDocument();
    expect(within(tarjetas[0]).queryByText(/Zelle/)).not.toBeInTheDocument();
    expect(within(tarjetas[0]).getByText('430DE216 → C75F16CC')).toBeInTheDocument();
    expect(within(tarjetas[1]).queryByRole('list')).not.toBeInTheDocument();
    expect(within(tarjetas[1]).getByText('N/A')).toBeInTheDocument();

    await userEvent.click(within(tarjetas[0]).getByRole('button', { name: 'Reimprimir' }));
    await waitFor(() => expect(mostrarAviso).toHaveBeenCalledWith(false, 'Error reimprimiendo: error decodificando informe: x'));
    await userEvent.click(within(tarjetas[1]).getByRole('button', { name: 'Reimprimir' }));
    await waitFor(() => expect(mostrarAviso).toHaveBeenCalledWith(true, 'Reporte Z enviado a la impresora.'));
    expect(puente.ReimprimirReporteZ).toHaveBeenLastCalledWith(10, 'usd');
  });

  it('sin informes muestra el aviso vacío', async () => {
    await abrir();
    await userEvent.click(screen.getByRole('tab', { name: 'Historial de Informes' }));
    expect(await screen.findByText('No hay Reportes Z registrados aún')).toBeInTheDocument();
  });
});

describe('la guía de Finalizar Día', () => {
  // The first selector of each step is the screen's own mark; the rest are fallbacks.
  const marca = (paso) => document.querySelector(paso.targetSelector.split(',')[0]);

  it('el conteo señala los totales y la impresión el botón del Cierre Z', async () => {
    const { MODULOS_GUIA } = await import('./guia.js');
    await abrir();
    const [arqueo, imprimir] = MODULOS_GUIA.find((m) => m.id === 'cierres').steps;
    expect(marca(arqueo)).toContainElement(screen.getByRole('list', { name: 'Métodos de pago' }));
    expect(marca(imprimir)).toBe(screen.getByRole('button', { name: /Cierre Z/ }));
  });
});
