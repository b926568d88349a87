import { afterEach, describe, expect, it, vi } from 'vitest';
import { cargaCompleta } from './cargaCompleta.js';

afterEach(() => { vi.restoreAllMocks(); });

// A back end offering `ofrecidas`; every call is recorded in order.
function montaje({ ofrecidas = {}, wrappers = {}, ajustes = Promise.resolve({ tasa_bcv_nube: 0, puntos_ajuste: 0.5, diseno: 'estandar' }), conectado = true } = {}) {
  const llamadas = [];
  const estado = {};
  const registrar = (op, fn) => (...a) => { llamadas.push(op); return fn(...a); };
  const bridge = {
    conectado: () => conectado,
    ofrece: (op) => op in ofrecidas,
    llamar: (op, ...a) => registrar(op, ofrecidas[op])(...a),
  };
  const w = {
    ObtenerCatalogo: registrar('ObtenerCatalogo', wrappers.ObtenerCatalogo ?? (() => Promise.resolve([{ producto_id: 'p1' }]))),
    ObtenerListasPrecios: registrar('ObtenerListasPrecios', wrappers.ObtenerListasPrecios ?? (() => Promise.resolve([{ id: 'L1' }]))),
    ObtenerMetodosPago: registrar('ObtenerMetodosPago', wrappers.ObtenerMetodosPago ?? (() => Promise.resolve(['Zelle']))),
  };
  const alAjustes = vi.fn();
  const hecho = cargaCompleta({
    bridge, wrappers: w, leerAjustes: registrar('GetConfig', () => ajustes), alAjustes,
    aplicar: (c) => Object.assign(estado, c),
  });
  return { hecho, llamadas, estado, alAjustes };
}

describe('carga completa del mostrador', () => {
  it('ajustes y catálogo a la vez; luego listas, métodos, cuentas, código, alertas y meseros, uno tras otro', async () => {
    const ofrecidas = {
      ObtenerMetodosPagoDetallados: () => Promise.resolve([{ nombre: 'Efectivo USD' }, { nombre: 'Punto' }]),
      ObtenerCuentasBancarias: () => Promise.resolve([{ alias: 'Banesco' }]),
      ObtenerCodigoTerminal: () => Promise.resolve(''),
      GenerarCodigoTerminal: () => Promise.resolve('AB12'),
      ObtenerAlertasPago: () => Promise.resolve([{ id: 'a1' }]),
      ObtenerMeseros: () => Promise.resolve([{ id: 'm1' }]),
    };
    const m = montaje({ ofrecidas });
    await m.hecho;
    // The lists go out with the settings and the catalogue.
    expect(m.llamadas).toEqual(['ObtenerListasPrecios', 'GetConfig', 'ObtenerCatalogo', 'ObtenerMetodosPagoDetallados', 'ObtenerCuentasBancarias',
      'ObtenerCodigoTerminal', 'GenerarCodigoTerminal', 'ObtenerAlertasPago', 'ObtenerMeseros']);
    expect(m.estado).toMatchObject({
      cargando: false, tasaOficial: 1, puntosAjuste: 0.5, sedeId: 'sede-local', zonaHoraria: 'America/Caracas', moduloMesero: true,
      catalogo: [{ producto_id: 'p1' }], listasPrecios: [{ id: 'L1' }], metodos: ['Efectivo USD', 'Punto'],
      cuentasBancarias: [{ alias: 'Banesco' }], codigoTerminal: 'AB12', alertasPago: [{ id: 'a1' }], meseros: [{ id: 'm1' }],
    });
    expect(m.alAjustes).toHaveBeenCalledWith(expect.objectContaining({ diseno: 'estandar' }));
  });

  it('sin métodos detallados, los nombres; las operaciones que faltan se saltan', async () => {
    const m = montaje();
    await m.hecho;
    expect(m.llamadas).toEqual(['ObtenerListasPrecios', 'GetConfig', 'ObtenerCatalogo', 'ObtenerMetodosPago']);
    expect(m.estado.metodos).toEqual(['Zelle']);
    expect(m.estado.codigoTerminal).toBe('');
  });

  it('cada fallo solo se registra y lo demás sigue', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const falla = () => Promise.reject(new Error('x'));
    const m = montaje({
      ajustes: Promise.reject(new Error('sin ajustes')),
      wrappers: { ObtenerMetodosPago: falla },
      ofrecidas: { ObtenerCuentasBancarias: falla, ObtenerCodigoTerminal: falla, ObtenerAlertasPago: falla, ObtenerMeseros: falla },
    });
    await m.hecho;
    expect(error.mock.calls.map((c) => c[0])).toEqual([
      'Error al cargar config/catalogo inicial:', 'Error al cargar metodos de pago:', 'Error al cargar cuentas bancarias:',
      'Error al cargar codigo terminal:', 'Error al cargar alertas de pago:', 'Error al cargar meseros:',
    ]);
    // Without settings the lists are not kept; the catalogue still lands.
    expect(m.estado).not.toHaveProperty('listasPrecios');
    expect(m.estado).toMatchObject({ cargando: false, catalogo: [{ producto_id: 'p1' }] });
    expect(m.estado).not.toHaveProperty('metodos');
  });

  it('un catálogo que no es lista no reemplaza; sin back end solo termina la carga', async () => {
    const m = montaje({ wrappers: { ObtenerCatalogo: () => Promise.resolve(null) } });
    await m.hecho;
    expect(m.estado).not.toHaveProperty('catalogo');
    const sin = montaje({ conectado: false });
    await sin.hecho;
    expect(sin.llamadas).toEqual([]);
    expect(sin.estado).toEqual({ cargando: false });
  });
});
