// The count tab with a fake back end where the page looks for it and the
// cloud library replaced by a recording stand-in.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProveedorPuente } from '../core/puente/usePuenteApp.js';
import { ProveedorAjustes } from '../core/ajustes/ProveedorAjustes.jsx';
import operacionesCore from '../core/operaciones.js';
import operacionesPos from '../pos/operaciones.js';
import operacionesCierre from './operaciones.js';
import CierreCaja from './CierreCaja.jsx';
import { METODOS_BASE } from './cuadre/metodosArqueo.js';
import { REFRESCO_MS } from './cuadre/useRefrescoLocal.js';
import { nubeFalsa } from '../pruebas/nubeFalsa.js';
import { soltarClienteNube } from './nube/clienteNube.js';
import { fechaOperativaZona } from '../core/fechas/zonaEmpresa.js';
import { EVENTO_CONFIRMAR } from '../core/dialogos/confirmar.js';
import { AVISO_FALLO_NUBE } from './cuadre/useCuadre.js';
import { ESPERA_MARCA_NUBE_MS } from './cuadre/useMarcaNube.js';
import { TEXTO_SIN_NUBE } from './cuadre/InsigniaNube.jsx';

// A person's events, with no pause between them: the pause only waits.
let usuario;
beforeEach(() => { usuario = userEvent.setup({ delay: null }); });

const nube = vi.hoisted(() => ({ tablas: {}, clientes: [] }));
vi.mock('@supabase/supabase-js', () => ({
  createClient: vi.fn((url, clave, opciones) => {
    const c = Object.assign(nubeFalsa(nube.tablas), { url, clave, opciones });
    nube.clientes.push(c);
    return c;
  }),
}));

const OPERACIONES = { ...operacionesCore, ...operacionesPos, ...operacionesCierre };
const SEDE = 'sede-1';
const JWT = 'aaa.bbb.ccc';
const AJUSTES = { sede_id: SEDE, tasa_bcv_nube: 40, zona_horaria: 'America/Caracas', modo_cierre: 'TURNOS', supabase_url: 'http://nube.test', supabase_key: '', master_key: JWT };

let config;
let App;
beforeEach(() => {
  soltarClienteNube();
  localStorage.clear();
  nube.clientes.length = 0;
  nube.tablas = { sedes: [{ modo_cierre: 'TURNOS', empresas: { metodos_pago: [], catalogo_config: {} } }] };
  config = { ...AJUSTES };
  App = {
    GetConfig: vi.fn(async () => config),
    ObtenerMetodosPagoDetallados: vi.fn(async () => []),
    ObtenerCierreMulticuentaPorFecha: vi.fn(async () => ({ 'Efectivo USD': 12 })),
    ObtenerClientesTurnoPorFecha: vi.fn(async () => ({})),
    ObtenerHistorialCierresTurno: vi.fn(async () => []),
  };
  window.tarvo = { App };
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.tarvo;
});

// For a case that looks at nothing of the cloud: a till of its own, which
// makes no cloud client, reads no cloud draft and joins no channel.
const montarSinSede = (props) => {
  config.sede_id = 'local';
  return montar(props);
};
const montar = (props = {}) => render(<ProveedorPuente operaciones={OPERACIONES}><ProveedorAjustes><CierreCaja {...props} /></ProveedorAjustes></ProveedorPuente>);
const tarjeta = (id) => screen.getByRole('region', { name: id });
const sistema = (id) => within(tarjeta(id)).getByText(/^Sistema: /).textContent;
const cargado = () => screen.findByRole('heading', { name: 'Cierre de Caja' });

describe('CierreCaja: la carga', () => {
  it.each([
    ['las operaciones por fecha', [], 'ObtenerCierreMulticuentaPorFecha', 'ObtenerClientesTurnoPorFecha'],
    ['sin las de fecha, las del turno', ['ObtenerCierreMulticuentaPorFecha', 'ObtenerClientesTurnoPorFecha'], 'ObtenerCierreMulticuenta', 'ObtenerClientesTurno'],
    ['sin ninguna multicuenta, el resumen de ventas', ['ObtenerCierreMulticuentaPorFecha', 'ObtenerClientesTurnoPorFecha'], 'ObtenerResumenVentasCierre', 'ObtenerClientesTurno', ['ObtenerCierreMulticuenta']],
  ])('%s', async (_, sinFecha, esperados, clientes, tambienFaltan = []) => {
    for (const op of [...sinFecha, ...tambienFaltan]) delete App[op];
    App[esperados] ??= vi.fn(async () => ({ 'Efectivo USD': 12, Cortesía: 5 }));
    App[clientes] ??= vi.fn(async () => ({}));
    montar();
    expect(screen.getByText('Cargando datos del cierre...')).toBeInTheDocument();
    await cargado();
    expect(App[esperados]).toHaveBeenCalledTimes(1);
    expect(App[clientes]).toHaveBeenCalledTimes(1);
    expect(sistema('Efectivo USD')).toBe('Sistema: $12,00');
    expect(screen.queryByRole('region', { name: 'Cortesía' })).not.toBeInTheDocument();
  });

  it('la cabecera, las dos pestañas y los diez métodos de base en su orden', async () => {
    montar();
    await cargado();
    expect(screen.getByText('Cierre por Turnos')).toBeInTheDocument();
    expect(screen.getByText('Tasa BCV: 40,00 Bs/$')).toBeInTheDocument();
    expect(screen.getByLabelText('Fecha del Cierre:')).toHaveAttribute('max');
    expect(screen.getByRole('tab', { name: 'Arqueo Actual' })).toHaveAttribute('aria-selected', 'true');
    expect(screen.getAllByRole('region').map((r) => r.getAttribute('aria-label')).filter((n) => !['Neto Esperado Sistema', 'Verificación Física Total'].includes(n)))
      .toEqual(METODOS_BASE.map((m) => m.id));
  });

  it('una fecha nueva recarga con ella; una posterior al día operativo no se toma', async () => {
    montar();
    await cargado();
    const campo = screen.getByLabelText('Fecha del Cierre:');
    const hoy = campo.value;
    expect(App.ObtenerCierreMulticuentaPorFecha).toHaveBeenLastCalledWith(hoy);
    fireEvent.change(campo, { target: { value: '2099-01-01' } });
    expect(campo).toHaveValue(hoy);
    fireEvent.change(campo, { target: { value: '2026-03-07' } });
    await waitFor(() => expect(App.ObtenerCierreMulticuentaPorFecha).toHaveBeenLastCalledWith('2026-03-07'));
    await cargado();
    expect(App.ObtenerClientesTurnoPorFecha).toHaveBeenLastCalledWith('2026-03-07');
  });

  it.each([
    ['la sede "local"', { sede_id: 'local' }],
    ['sin sede', { sede_id: '' }],
    ['sin dirección de la nube', { supabase_url: '' }],
  ])('%s: ningún cliente ni lectura de la nube', async (_, cambio) => {
    Object.assign(config, cambio);
    montar();
    await cargado();
    expect(nube.clientes).toHaveLength(0);
    expect(sistema('Efectivo USD')).toBe('Sistema: $12,00');
  });

  it('sin red no lee la nube', async () => {
    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    montar();
    await cargado();
    await act(async () => {});
    expect(nube.clientes.flatMap((c) => c.consultas)).toHaveLength(0);
  });

  it('une la nube con el token de sesión como portador, con los gastos en el neto', async () => {
    nube.tablas.ventas_facturas = [{ id: 'f1', total: 65, ventas_pagos: [{ id: 'p1', tipo_pago: 'Pago Móvil', monto: 65 }] }];
    nube.tablas.gastos_sede = [{ monto_usd: 0, monto_bs: 400 }];
    App.ObtenerCierreMulticuentaPorFecha.mockResolvedValue({ 'Pago Movil': 50, 'Efectivo USD': 12 });
    montar();
    await cargado();
    const [c] = nube.clientes;
    expect(c).toMatchObject({ url: 'http://nube.test', clave: JWT });
    await expect(c.opciones.accessToken()).resolves.toBe(JWT);
    expect(sistema('Pago Móvil')).toBe('Sistema: $65,00');
    const neto = screen.getByRole('region', { name: 'Neto Esperado Sistema' });
    expect(within(neto).getByText('$67,00')).toBeInTheDocument();
    expect(within(neto).getByText('Ventas $77,00 - Gastos $10,00')).toBeInTheDocument();
  });

  it('un fallo de la nube va a la consola y la pantalla sigue con lo local', async () => {
    nube.tablas.sedes = new Error('fetch failed');
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    montar();
    await cargado();
    expect(error).toHaveBeenCalledWith('Error sincronizando clientes desde Supabase en POS', expect.any(Error));
    expect(sistema('Efectivo USD')).toBe('Sistema: $12,00');
  });
});

describe('CierreCaja: sin la nube', () => {
  const marca = () => screen.queryByText(TEXTO_SIN_NUBE);
  const PAGO = [{ id: 'f1', total: 65, ventas_pagos: [{ id: 'p1', tipo_pago: 'Pago Móvil', monto: 65 }] }];

  it('una nube que no responde: pinta lo de esta caja, lo dice antes de un segundo y suma la nube cuando responde', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const sedes = nube.tablas.sedes;
    let responder;
    nube.tablas.sedes = new Promise((r) => { responder = () => r(sedes); });
    nube.tablas.ventas_facturas = PAGO;
    montar();
    await cargado();
    expect(sistema('Efectivo USD')).toBe('Sistema: $12,00');
    expect(sistema('Pago Móvil')).toBe('Sistema: $0,00');
    expect(ESPERA_MARCA_NUBE_MS).toBeLessThan(1000);
    await act(() => vi.advanceTimersByTimeAsync(ESPERA_MARCA_NUBE_MS));
    expect(marca()).toHaveAttribute('title', expect.stringContaining('Se muestran los datos de esta caja'));
    await act(async () => responder());
    await waitFor(() => expect(sistema('Pago Móvil')).toBe('Sistema: $65,00'));
    expect(marca()).not.toBeInTheDocument();
    expect(sistema('Efectivo USD')).toBe('Sistema: $12,00');
  });

  it('una nube que falla: lo dice en la cabecera, en un aviso y en el borrador, con lo de esta caja', async () => {
    nube.tablas.sedes = new Error('fetch failed');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem(`tarvo_draft_cierre_${SEDE}`, JSON.stringify({
      transacciones: [{ id: 'r1', metodo: 'Zelle', monto: '15', moneda: 'USD', referencia: '4821', banco: '', cliente: '', updated_at: Date.now() }],
      metodos_custom: [], fecha_cierre: fechaOperativaZona('America/Caracas'), updated_at: new Date().toISOString(),
    }));
    const mostrarAviso = vi.fn();
    montar({ mostrarAviso });
    await cargado();
    expect(within(tarjeta('Zelle')).getByText(/^Físico: /)).toHaveTextContent('Físico: $15,00');
    await waitFor(() => expect(mostrarAviso).toHaveBeenCalledWith('advertencia', AVISO_FALLO_NUBE));
    expect(marca()).toBeInTheDocument();
    expect(screen.getByText(/transacción\(es\) respaldadas en SQLite\. Se guardarán en la nube cuando vuelva la conexión\./)).toBeInTheDocument();
    expect(sistema('Efectivo USD')).toBe('Sistema: $12,00');
  });

  it('sin red lo dice en cuanto pinta; con la nube al día no hay marca', async () => {
    const enLinea = vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    const { unmount } = montar();
    await cargado();
    expect(marca()).toBeInTheDocument();
    unmount();
    enLinea.mockReturnValue(true);
    montar();
    await cargado();
    await waitFor(() => expect(nube.clientes.at(-1)?.leidas('ventas_facturas')).toBe(1));
    await act(async () => {});
    expect(marca()).not.toBeInTheDocument();
  });

  it('lo que esta caja no pudo leer llega en un aviso', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    App.ObtenerMetodosPagoDetallados.mockRejectedValue(new Error('sin base'));
    App.ObtenerCierreMulticuentaPorFecha.mockRejectedValue(new Error('sin base'));
    const mostrarAviso = vi.fn();
    montar({ mostrarAviso });
    await cargado();
    expect(mostrarAviso).toHaveBeenCalledWith(false, 'No se pudieron leer los métodos de pago ni las ventas de esta caja: el cierre puede estar incompleto.');
    expect(sistema('Efectivo USD')).toBe('Sistema: $0,00');
  });
});

describe('CierreCaja: al día', () => {
  it('un método visto solo en las ventas queda "Detectado", y sigue al cerrarse sus ventas', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    App.ObtenerCierreMulticuentaPorFecha.mockResolvedValue({ 'Transferencia BNC': 20 });
    montar();
    await cargado();
    expect(within(tarjeta('Transferencia BNC')).getByText('Detectado')).toBeInTheDocument();
    App.ObtenerCierreMulticuentaPorFecha.mockResolvedValue({});
    await act(() => vi.advanceTimersByTimeAsync(REFRESCO_MS));
    await waitFor(() => expect(sistema('Transferencia BNC')).toBe('Sistema: $0,00'));
    expect(App.ObtenerCierreMulticuentaPorFecha).toHaveBeenCalledTimes(2);
  });

  it('un intervalo por pantalla, que se detiene al cerrarla', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { unmount } = montarSinSede();
    await cargado();
    await act(() => vi.advanceTimersByTimeAsync(REFRESCO_MS * 2));
    expect(App.ObtenerCierreMulticuentaPorFecha).toHaveBeenCalledTimes(3);
    unmount();
    await vi.advanceTimersByTimeAsync(REFRESCO_MS * 2);
    expect(App.ObtenerCierreMulticuentaPorFecha).toHaveBeenCalledTimes(3);
  });

  it('un cambio en tiempo real relee la nube una vez; el canal se suelta al cerrar', async () => {
    const { unmount } = montar();
    await cargado();
    const [c] = nube.clientes;
    // One live realtime channel (a rate or zone read late rebuilds it); the
    // tills' count channel joins beside it once the rows are laid out.
    const vivos = () => c.canales.filter((k) => !k.quitado && k.nombre.startsWith('pos-cierre-realtime-'));
    await waitFor(() => expect(vivos()).toHaveLength(1));
    const [canal] = vivos();
    expect(canal.nombre).toBe(`pos-cierre-realtime-${SEDE}`);
    expect(canal.oyentes.map((o) => [o.filtro.table, o.filtro.filter])).toEqual([
      ['ventas_facturas', `sede_id=eq.${SEDE}`], ['ventas_pagos', undefined], ['gastos_sede', `sede_id=eq.${SEDE}`],
    ]);
    expect(c.leidas('ventas_facturas')).toBe(1);
    nube.tablas.ventas_facturas = [{ id: 'f9', total: 30, ventas_pagos: [{ id: 'p9', tipo_pago: 'Zelle', monto: 30 }] }];
    await act(async () => { canal.oyentes[0].fn({ eventType: 'INSERT' }); });
    await waitFor(() => expect(sistema('Zelle')).toBe('Sistema: $30,00'));
    expect(c.leidas('ventas_facturas')).toBe(2);
    expect(c.leidas('cierres_transacciones')).toBe(1);
    unmount();
    await waitFor(() => expect(canal.quitado).toBe(true));
  });

  it('al unirse el canal relee la nube: lo que entró antes de unirse no se pierde', async () => {
    montar();
    await cargado();
    const [c] = nube.clientes;
    const canal = await waitFor(() => {
      const k = c.canales.find((x) => !x.quitado && x.nombre === `pos-cierre-realtime-${SEDE}`);
      expect(k?.alEstado).toBeTypeOf('function');
      return k;
    });
    nube.tablas.ventas_facturas = [{ id: 'f8', total: 9, ventas_pagos: [{ id: 'p8', tipo_pago: 'Zelle', monto: 9 }] }];
    await act(async () => { canal.alEstado('SUBSCRIBED'); });
    await waitFor(() => expect(sistema('Zelle')).toBe('Sistema: $9,00'));
  });

  it.each([
    ['otra fecha', {}],
    ['otra fecha, con la tasa y la zona de la empresa leídas tarde', { tipo_tasa: 'MANUAL', tasa_manual: 45, zona_horaria: 'America/Bogota' }],
  ])('%s no deja la pantalla sin el canal en vivo', async (_, empresa) => {
    montar();
    await cargado();
    const [c] = nube.clientes;
    const vivo = () => c.canales.find((k) => !k.quitado && k.nombre === `pos-cierre-realtime-${SEDE}`);
    await waitFor(() => expect(vivo()).toBeDefined());
    nube.tablas.sedes = [{ modo_cierre: 'TURNOS', empresas: { metodos_pago: [], catalogo_config: {}, ...empresa } }];
    fireEvent.change(screen.getByLabelText('Fecha del Cierre:'), { target: { value: '2026-03-07' } });
    await waitFor(() => expect(App.ObtenerCierreMulticuentaPorFecha).toHaveBeenLastCalledWith('2026-03-07'));
    await cargado();
    await waitFor(() => expect(nube.clientes.flatMap((k) => k.consultas).filter((q) => q.tabla === 'sedes').length).toBeGreaterThan(1));
    const antes = c.leidas('ventas_facturas');
    nube.tablas.ventas_facturas = [{ id: 'f9', total: 30, ventas_pagos: [{ id: 'p9', tipo_pago: 'Zelle', monto: 30 }] }];
    await waitFor(() => expect(vivo()).toBeDefined());
    // Each channel the screen joined holds its own three listeners: none was
    // one on its way out.
    for (const k of c.canales.filter((x) => x.nombre.startsWith('pos-cierre-realtime-'))) expect(k.oyentes).toHaveLength(3);
    await act(async () => { vivo().oyentes[0].fn({ eventType: 'INSERT' }); });
    await waitFor(() => expect(sistema('Zelle')).toBe('Sistema: $30,00'));
    expect(c.leidas('ventas_facturas')).toBe(antes + 1);
  });
});

describe('CierreCaja: nuevo método', () => {
  it('deshabilitado sin nombre; un nombre en blanco o ya listado no agrega nada', async () => {
    const user = usuario;
    montarSinSede();
    await cargado();
    await user.click(screen.getByRole('button', { name: 'Crear Nuevo Método de Pago' }));
    const form = screen.getByRole('form', { name: 'Nuevo Método Dinámico' });
    const confirmar = within(form).getByRole('button', { name: 'Confirmar Nuevo Método' });
    expect(confirmar).toBeDisabled();
    await user.type(within(form).getByLabelText('Nombre'), '   ');
    expect(confirmar).toBeDisabled();
    const antes = screen.getAllByRole('region').length;
    await user.clear(within(form).getByLabelText('Nombre'));
    await user.type(within(form).getByLabelText('Nombre'), 'pago movil');
    await user.click(confirmar);
    expect(screen.getAllByRole('region')).toHaveLength(antes);
  });

  it('un nombre de lote pasa el tipo a lote; confirmar agrega la tarjeta abierta y limpia el formulario', async () => {
    const user = usuario;
    montarSinSede();
    await cargado();
    await user.click(screen.getByRole('button', { name: 'Crear Nuevo Método de Pago' }));
    const form = screen.getByRole('form', { name: 'Nuevo Método Dinámico' });
    await user.selectOptions(within(form).getByLabelText('Tipo de Arqueo'), 'individual');
    await user.type(within(form).getByLabelText('Nombre'), 'Punto Banesco 2');
    expect(within(form).getByLabelText('Tipo de Arqueo')).toHaveValue('lote');
    await user.clear(within(form).getByLabelText('Nombre'));
    await user.type(within(form).getByLabelText('Nombre'), 'Vale Comedor');
    await user.selectOptions(within(form).getByLabelText('Tipo de Arqueo'), 'individual');
    await user.click(within(form).getByRole('button', { name: 'Confirmar Nuevo Método' }));
    expect(within(tarjeta('Vale Comedor')).getByText('Custom')).toBeInTheDocument();
    expect(within(tarjeta('Vale Comedor')).getByText('Venta en Sistema')).toBeInTheDocument();
    expect(within(form).getByLabelText('Nombre')).toHaveValue('');
  });
});

describe('CierreCaja: las filas del conteo', () => {
  const ANA = { pagoId: 'p1', facturaId: 'f1', numeroDocumento: 'F-1', cliente: 'Ana', ventaMonto: 10, referencia: '123456', verificado: true, cuentaReceptoraAlias: 'BNC 0191' };
  const LUIS = { pagoId: 'p2', facturaId: 'f2', numeroDocumento: 'F-2', cliente: 'Luis', ventaMonto: 5, referencia: '' };
  const abrir = async (id) => {
    await usuario.click(within(tarjeta(id)).getByRole('button', { expanded: false }));
    return tarjeta(id);
  };
  const fisico = (id) => within(tarjeta(id)).getByText(/^Físico: /).textContent;
  const pie = () => screen.getByRole('region', { name: 'Verificación Física Total' });

  it('las ventas del día dan una fila por cliente y el efectivo su fila de caja', async () => {
    App.ObtenerClientesTurnoPorFecha.mockResolvedValue({ 'Pago Móvil': [ANA, LUIS] });
    montarSinSede();
    await cargado();
    const pm = await abrir('Pago Móvil');
    expect(within(pm).getAllByLabelText(/^Cliente de la fila/).map((c) => c.value)).toEqual(['Ana', 'Luis']);
    expect(within(pm).getByText('Consumo: $10,00').parentElement).toHaveTextContent('Consumo: $10,00ValidadoBNC 0191');
    expect(within(pm).getByLabelText('Banco de la fila 1')).toHaveValue('BNC 0191');
    expect(within(pm).getByRole('button', { name: 'Agregar Transacción en Pago Móvil' })).toBeInTheDocument();
    const bs = await abrir('Efectivo Bs');
    expect(within(bs).getByText('Por Lote / Cierre de Terminal')).toBeInTheDocument();
    expect(within(bs).getByLabelText('Banco de la fila 1')).toHaveValue('Caja Principal');
    expect(within(bs).getByLabelText('Cliente de la fila 1')).toHaveValue('Arqueo de Efectivo');
    expect(within(bs).getByRole('button', { name: 'Agregar Cierre de Terminal / Lote en Efectivo Bs' })).toBeInTheDocument();
  });

  it('una fila agregada y tecleada suma en "Físico:" y en el pie; quitada, deja de sumar', async () => {
    App.ObtenerCierreMulticuentaPorFecha.mockResolvedValue({ Zelle: 20, 'Pago Móvil': 10 });
    montarSinSede();
    await cargado();
    const zelle = await abrir('Zelle');
    await usuario.click(within(zelle).getByRole('button', { name: 'Agregar Transacción en Zelle' }));
    await usuario.type(within(zelle).getByLabelText('Monto de la fila 1'), '15');
    expect(fisico('Zelle')).toBe('Físico: $15,00');
    expect(within(pie()).getByText('$15,00')).toBeInTheDocument();
    expect(within(pie()).getByText('-$15,00 de diferencia')).toBeInTheDocument();
    const pm = await abrir('Pago Móvil');
    await usuario.click(within(pm).getByRole('button', { name: 'Agregar Transacción en Pago Móvil' }));
    await usuario.type(within(pm).getByLabelText('Monto de la fila 1'), '800');
    expect(within(pm).getByText('˜ $20,00 USD')).toBeInTheDocument();
    expect(within(pie()).getByText('+$5,00 de diferencia')).toBeInTheDocument();
    await usuario.click(within(pm).getByRole('button', { name: 'Eliminar la fila 1' }));
    expect(fisico('Pago Móvil')).toBe('Físico: $0,00');
    expect(within(pie()).getByText('$15,00')).toBeInTheDocument();
  });

  it('lo tecleado sigue tras el refresco de 8 s, que no trae de vuelta lo quitado', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    App.ObtenerClientesTurnoPorFecha.mockResolvedValue({ 'Pago Móvil': [ANA, LUIS] });
    montar();
    await cargado();
    const pm = await abrir('Pago Móvil');
    await usuario.type(within(pm).getByLabelText('Monto de la fila 1'), '400');
    await usuario.click(within(pm).getByRole('button', { name: 'Eliminar la fila 2' }));
    await act(() => vi.advanceTimersByTimeAsync(REFRESCO_MS));
    expect(App.ObtenerClientesTurnoPorFecha).toHaveBeenCalledTimes(2);
    expect(within(tarjeta('Pago Móvil')).getAllByLabelText(/^Cliente de la fila/).map((c) => c.value)).toEqual(['Ana']);
    expect(within(tarjeta('Pago Móvil')).getByLabelText('Monto de la fila 1')).toHaveValue(400);
  });

  it('el lote muestra sus ventas del día a pedido y pasa a detalle con una fila por cliente', async () => {
    App.ObtenerClientesTurnoPorFecha.mockResolvedValue({ 'Punto de Venta': [ANA, LUIS] });
    montarSinSede();
    await cargado();
    const punto = await abrir('Punto de Venta');
    expect(within(punto).getByText('Declaración agrupada por Cierre de Lote / Terminal Punto de Venta')).toBeInTheDocument();
    await usuario.click(within(punto).getByRole('button', { name: '🔍 Ver ventas del día (2)' }));
    expect(within(punto).getByText('Ana (Doc: F-1) $10,00')).toBeInTheDocument();
    await usuario.click(within(punto).getByRole('button', { name: 'Ocultar auditoría' }));
    expect(within(punto).getByLabelText('Referencia de la fila 1')).toHaveAttribute('placeholder', 'Lote / Cierre');
    await usuario.click(within(punto).getByRole('button', { name: 'Cambiar a Detallado por Cliente' }));
    expect(within(punto).getByText('Detallado por Cliente')).toBeInTheDocument();
    expect(within(punto).getAllByLabelText(/^Cliente de la fila/).map((c) => c.value)).toEqual(['Ana', 'Luis']);
    expect(within(punto).getByLabelText('Cliente de la fila 1')).toHaveAttribute('placeholder', 'Ej: Juan P.');
  });

  // A long card draws fields only in the blocks its watcher reports near:
  // the stand-in watcher says which, by the first row of each block.
  describe('una tarjeta larga', () => {
    let vigias;
    class VigiaFalso {
      constructor(avisar) { this.avisar = avisar; this.vistos = new Set(); vigias.push(this); }
      observe(el) { this.vistos.add(el); }
      unobserve(el) { this.vistos.delete(el); }
      disconnect() { this.vistos.clear(); }
    }
    const primeraDe = (el) => Number(el.querySelector('[aria-label^="Monto de la fila"]').getAttribute('aria-label').replace(/\D/g, ''));
    const verCerca = (cerca) => act(() => {
      for (const v of vigias) v.avisar([...v.vistos].map((target) => ({ target, isIntersecting: cerca(primeraDe(target)) })));
    });
    // Looked up by its label alone: a role query over so many rows is slow.
    let pm;
    const monto = (n) => pm.querySelector(`[aria-label="Monto de la fila ${n}"]`);
    const fisicoPm = () => pm.querySelector('button[aria-expanded]').textContent.match(/Físico: \$[\d.,]+/)[0];
    const guardadas = () => JSON.parse(localStorage.getItem(`tarvo_draft_cierre_${SEDE}`)).transacciones;
    beforeEach(() => {
      vigias = [];
      vi.stubGlobal('IntersectionObserver', VigiaFalso);
    });
    afterEach(() => vi.unstubAllGlobals());

    it('lo tecleado en una fila sigue contado, guardado y en su campo cuando se aleja y vuelve; una fila lejana se toca y se teclea', async () => {
      const clientes = Array.from({ length: 100 }, (_, i) => ({ ...LUIS, pagoId: `p${i}`, facturaId: `f${i}`, numeroDocumento: `F-${i}`, cliente: `C${i + 1}` }));
      App.ObtenerClientesTurnoPorFecha.mockResolvedValue({ 'Pago Móvil': clientes });
      montar();
      await cargado();
      pm = await abrir('Pago Móvil');
      expect(monto(100).tagName).not.toBe('INPUT');
      await usuario.type(monto(1), '400');
      // Scrolled away while typing: the field stays and takes the next key.
      verCerca((n) => n > 80);
      await usuario.type(monto(1), '0');
      expect(monto(1)).toHaveValue(4000);
      act(() => document.activeElement.blur());
      expect(monto(1).tagName).not.toBe('INPUT');
      expect(monto(1)).toHaveTextContent('4000');
      expect(fisicoPm()).toBe('Físico: $100,00');
      expect(guardadas().find((f) => f.cliente === 'C1').monto).toBe('4000');
      // A tap on a row far from the rest gives its field, focused.
      await usuario.click(monto(60));
      expect(monto(60).tagName).toBe('INPUT');
      expect(monto(60)).toHaveFocus();
      await usuario.keyboard('8');
      expect(fisicoPm()).toBe('Físico: $100,20');
      act(() => document.activeElement.blur());
      verCerca((n) => n === 1);
      expect(monto(1)).toHaveValue(4000);
      expect(monto(60)).toHaveTextContent('8');
      expect(guardadas().filter((f) => f.monto).map((f) => [f.cliente, f.monto])).toEqual([['C1', '4000'], ['C60', '8']]);
    });
  });

  it.each([
    ['sin clientes en el día', {}, 'advertencia', 'No se detectaron ventas asociadas a clientes en este día.'],
    ['con las filas al día', { 'Pago Móvil': [ANA] }, true, 'Todos los clientes del día ya se encuentran sincronizados y en sus métodos correctos.'],
  ])('" Sincronizar clientes del día" %s', async (_, clientes, ok, texto) => {
    App.ObtenerClientesTurnoPorFecha.mockResolvedValue(clientes);
    const mostrarAviso = vi.fn();
    montarSinSede({ mostrarAviso });
    await cargado();
    await usuario.click(screen.getByRole('button', { name: 'Sincronizar clientes del día' }));
    expect(mostrarAviso).toHaveBeenCalledWith(ok, texto);
  });
});

describe('CierreCaja: el borrador del conteo', () => {
  const hoy = () => fechaOperativaZona('America/Caracas');
  const fila = (cambios = {}) => ({ id: 'r1', metodo: 'Zelle', monto: '15', moneda: 'USD', referencia: '4821', banco: '', cliente: '', updated_at: Date.now(), ...cambios });
  const documento = (filas, cambios = {}) => ({ transacciones: filas, metodos_custom: [], fecha_cierre: hoy(), updated_at: new Date().toISOString(), ...cambios });
  const fisico = (id) => within(tarjeta(id)).getByText(/^Físico: /).textContent;
  const banner = () => screen.queryByText('Borrador de Físico Declarado Protegido');

  it.each([
    ['del navegador', (d) => localStorage.setItem(`tarvo_draft_cierre_${SEDE}`, JSON.stringify(d))],
    ['de la base local', (d) => { App.ObtenerDraftCierreSQLite = vi.fn(async () => JSON.stringify(d)); }],
    ['de la nube', (d) => { nube.tablas.caja_drafts = [{ sede_id: SEDE, ...d }]; }],
  ])('un borrador de hoy %s da las filas y el aviso de borrador protegido', async (_, poner) => {
    poner(documento([fila(), fila({ id: 'r2', monto: '3', _deleted: true })]));
    montar();
    await cargado();
    // The cloud's draft joins once the screen has painted this till's.
    await waitFor(() => expect(fisico('Zelle')).toBe('Físico: $15,00'));
    expect(banner()).toBeInTheDocument();
    // The draft's live row, then the drawer rows the reconciliation adds once the day's figures are in.
    expect(await screen.findByText(/^5 transacción\(es\) respaldadas/)).toBeInTheDocument();
  });

  it('un borrador de otro día no da filas; uno con un método propio lo vuelve a listar', async () => {
    localStorage.setItem(`tarvo_draft_cierre_${SEDE}`, JSON.stringify(documento([fila()], { fecha_cierre: '2020-01-01' })));
    nube.tablas.caja_drafts = [{ sede_id: SEDE, ...documento([fila({ metodo: 'Zinli', monto: '7' })], { metodos_custom: [{ id: 'Zinli', isCustom: true }] }) }];
    montar();
    await cargado();
    await waitFor(() => expect(fisico('Zinli')).toBe('Físico: $7,00'));
    expect(fisico('Zelle')).toBe('Físico: $0,00');
    // Removed, or already replaced by today's (written once painted).
    expect(localStorage.getItem(`tarvo_draft_cierre_${SEDE}`) ?? '').not.toContain('2020-01-01');
  });

  it('cada cambio se guarda en el navegador y en la base local, y en la nube unido con su fila', async () => {
    App.GuardarDraftCierreSQLite = vi.fn(async () => undefined);
    nube.tablas.caja_drafts = [{ sede_id: SEDE, ...documento([fila({ id: 'otra', metodo: 'Pago Móvil', monto: '800', moneda: 'VES' })]) }];
    montar();
    await cargado();
    await usuario.click(within(tarjeta('Zelle')).getByRole('button', { expanded: false }));
    await usuario.click(screen.getByRole('button', { name: 'Agregar Transacción en Zelle' }));
    await usuario.type(within(tarjeta('Zelle')).getByLabelText('Monto de la fila 1'), '42');
    const guardado = JSON.parse(localStorage.getItem(`tarvo_draft_cierre_${SEDE}`));
    expect(guardado.fecha_cierre).toBe(hoy());
    expect(guardado.transacciones.find((f) => f.metodo === 'Zelle').monto).toBe('42');
    expect(App.GuardarDraftCierreSQLite).toHaveBeenLastCalledWith(SEDE, expect.stringContaining('"monto":"42"'));
    await waitFor(() => {
      const subida = nube.clientes.at(-1).escritas('caja_drafts').at(-1);
      expect(subida.onConflict).toBe('sede_id');
      expect(subida.fila.transacciones.map((f) => [f.metodo, f.monto])).toEqual(expect.arrayContaining([['Pago Móvil', '800'], ['Zelle', '42']]));
    });
  });

  it('"Limpiar Borrador" confirmado borra en los tres lugares y deja el conteo vacío', async () => {
    App.LimpiarDraftCierreSQLite = vi.fn(async () => undefined);
    localStorage.setItem(`tarvo_draft_cierre_${SEDE}`, JSON.stringify(documento([fila()])));
    localStorage.setItem('tarvo_draft_cierre', '{}');
    const confirmar = (e) => e.detail.resolver(true);
    window.addEventListener(EVENTO_CONFIRMAR, confirmar);
    try {
      montar();
      await cargado();
      await usuario.click(screen.getByRole('button', { name: 'Limpiar Borrador' }));
      await waitFor(() => expect(banner()).not.toBeInTheDocument());
    } finally {
      window.removeEventListener(EVENTO_CONFIRMAR, confirmar);
    }
    expect(fisico('Zelle')).toBe('Físico: $0,00');
    expect(localStorage.getItem(`tarvo_draft_cierre_${SEDE}`)).toBeNull();
    expect(localStorage.getItem('tarvo_draft_cierre')).toBeNull();
    expect(App.LimpiarDraftCierreSQLite).toHaveBeenCalledWith(SEDE);
    expect(nube.clientes.at(-1).consultas.some((q) => q.tabla === 'caja_drafts' && q.borrar && q.filtros.some(([op, c, v]) => op === 'eq' && c === 'sede_id' && v === SEDE))).toBe(true);
  });
});

describe('CierreCaja: el cuadre que sigue a uno guardado', () => {
  // The count saved today at 16:05:38 Caracas time, as the back end keeps its stamp.
  const HOY = fechaOperativaZona('America/Caracas');
  const GUARDADO = `${HOY} 20:05:38`;
  const DESDE = `${HOY}T16:05:38-04:00`;
  const desdeVentas = (c) => c.consultas.filter((q) => q.tabla === 'ventas_facturas')
    .map((q) => q.filtros.find(([op, col]) => op === 'gte' && col === 'fecha_venta')?.[2]);
  const referencias = (id) => within(tarjeta(id)).queryAllByLabelText(/^Referencia de la fila/).map((i) => i.value);
  const abrir = (id) => userEvent.click(within(tarjeta(id)).getByRole('button', { expanded: false }));

  const guardarEnPantalla = async () => {
    const confirmar = (e) => e.detail.resolver(true);
    window.addEventListener(EVENTO_CONFIRMAR, confirmar);
    try {
      await userEvent.click(screen.getByRole('button', { name: 'Guardar Verificación' }));
      await waitFor(() => expect(screen.getByRole('tab', { name: /^Historial de Cierres/ })).toHaveAttribute('aria-selected', 'true'));
    } finally {
      window.removeEventListener(EVENTO_CONFIRMAR, confirmar);
    }
    await userEvent.click(screen.getByRole('tab', { name: 'Arqueo Actual' }));
  };

  beforeEach(() => {
    let historial = [];
    App.ObtenerHistorialCierresTurno = vi.fn(async () => historial);
    App.GuardarCuadreDetallado = vi.fn(async (fecha) => {
      historial = [{ id: 'cierre-1', turno: 'Turno 1', fecha_cierre: fecha, created_at: GUARDADO, desglose_json: '{"sistema_gastos_operativos":8}' }];
      return null;
    });
    App.LimpiarDraftCierreSQLite = vi.fn(async () => undefined);
    nube.tablas.ventas_facturas = [{ id: 'f1', total: 30, ventas_pagos: [{ id: 'p1', tipo_pago: 'Zelle', monto: 30 }] }];
  });

  it('lee de la nube sólo lo entrado tras el guardado, también en los cambios en vivo, y no resta otra vez los gastos', async () => {
    nube.tablas.gastos_sede = [{ monto_usd: 8, monto_bs: 0 }];
    const neto = () => screen.getByRole('region', { name: 'Neto Esperado Sistema' }).textContent;
    montar();
    await cargado();
    expect(sistema('Zelle')).toBe('Sistema: $30,00');
    expect(neto()).toContain('Ventas $42,00 - Gastos $8,00');
    const [c] = nube.clientes;
    const inicio = desdeVentas(c)[0];
    expect(inicio).toMatch(/T00:00:00-04:00$/);
    // What the cloud answers for the window that starts at the count.
    nube.tablas.ventas_facturas = [];
    await guardarEnPantalla();
    await waitFor(() => expect(desdeVentas(c).at(-1)).toBe(DESDE));
    await waitFor(() => expect(sistema('Zelle')).toBe('Sistema: $0,00'));
    // The first count took the date's expense: the next one expects it no more.
    expect(neto()).not.toContain('Gastos');
    const canal = c.canales.find((k) => k.nombre === `pos-cierre-realtime-${SEDE}` && !k.quitado);
    nube.tablas.ventas_facturas = [{ id: 'f2', total: 4, ventas_pagos: [{ id: 'p2', tipo_pago: 'Zelle', monto: 4 }] }];
    const lecturas = desdeVentas(c).length;
    await act(async () => { canal.oyentes[0].fn({ eventType: 'INSERT' }); });
    await waitFor(() => expect(sistema('Zelle')).toBe('Sistema: $4,00'));
    expect(desdeVentas(c).slice(lecturas)).toEqual([DESDE]);
    expect(neto()).toBe('Neto Esperado Sistema$16,00');
  });

  it('la lectura de la recarga que responde tarde no pisa la de un cambio en vivo más nuevo', async () => {
    montar();
    await cargado();
    const [c] = nube.clientes;
    // The reload after the save reads a cloud that does not hold the sale yet
    // and answers late; the sale lands and its live change reads it first.
    let responder;
    nube.tablas.ventas_facturas = new Promise((r) => { responder = r; });
    await guardarEnPantalla();
    await waitFor(() => expect(desdeVentas(c).at(-1)).toBe(DESDE));
    nube.tablas.ventas_facturas = [{ id: 'f3', total: 12.5, ventas_pagos: [{ id: 'p3', tipo_pago: 'Zelle', monto: 12.5 }] }];
    const canal = c.canales.find((k) => k.nombre === `pos-cierre-realtime-${SEDE}` && !k.quitado);
    await act(async () => { canal.oyentes[0].fn({ eventType: 'INSERT' }); });
    await waitFor(() => expect(sistema('Zelle')).toBe('Sistema: $12,50'));
    await act(async () => { responder([]); });
    await waitFor(() => expect(c.leidas('ventas_facturas')).toBeGreaterThan(2));
    await act(async () => {});
    expect(sistema('Zelle')).toBe('Sistema: $12,50');
  });

  it('las filas que otra caja envía de antes del guardado no entran; las de después sí', async () => {
    montar();
    await cargado();
    await guardarEnPantalla();
    const [c] = nube.clientes;
    const antes = Date.parse(`${HOY}T20:05:30Z`);
    const despues = Date.parse(`${HOY}T20:06:00Z`);
    const fila = (id, referencia, updated_at) => ({ id, metodo: 'Zelle', monto: '5', moneda: 'USD', referencia, banco: '', cliente: '', updated_at });
    const sincronia = await waitFor(() => {
      const k = c.canales.find((x) => x.nombre === `caja-sync-${SEDE}` && !x.quitado);
      expect(k).toBeDefined();
      return k.oyentes.find((o) => o.tipo === 'broadcast' && o.filtro.event === 'state_update');
    });
    await act(async () => { sincronia.fn({ payload: { transacciones: [fila('a1', 'A-1', antes)] } }); });
    await abrir('Zelle');
    expect(referencias('Zelle')).not.toContain('A-1');
    await act(async () => { sincronia.fn({ payload: { transacciones: [fila('a1', 'A-1', antes), fila('b2', 'B-2', despues)] } }); });
    await waitFor(() => expect(referencias('Zelle')).toContain('B-2'));
    expect(referencias('Zelle')).not.toContain('A-1');
  });
});
