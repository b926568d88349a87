// The counter's full load: settings and catalogue together, then the lists,
// the payment methods, the bank accounts, the pairing code, the payment
// alerts and the waiters, one after another. A failure is only logged and
// leaves what was there.
import { recortar } from '../../core/texto/texto.js';

export const METODOS_INICIALES = ['Efectivo USD', 'Efectivo Bs', 'Pago Móvil'];

const esLista = Array.isArray;

// What the counter keeps from the settings row.
export function ajustesDeVenta(c) {
  return {
    tasaOficial: Number(c.tasa_bcv_nube) || 1,
    puntosAjuste: Number(c.puntos_ajuste) || 0,
    token: c.master_key || '',
    sedeId: c.sede_id || 'sede-local',
    moduloMesero: c.modulo_mesero_activo !== false,
    zonaHoraria: c.zona_horaria || 'America/Caracas',
  };
}

// `bridge`: {conectado, ofrece, llamar}; `wrappers`: the wrapped operations;
// `leerAjustes()`: the shared settings read; `aplicar(cambios)` merges into
// the counter's state; `alAjustes(c)` hands the row to the frame (interface
// mode, zoom, theme).
export async function cargaCompleta({ bridge, wrappers, leerAjustes, aplicar, alAjustes }) {
  if (!bridge.conectado()) {
    aplicar({ cargando: false });
    return;
  }
  // Operations without a wrapper are called only when the back end has them.
  const siHay = (op, ...args) => (bridge.ofrece(op) ? bridge.llamar(op, ...args) : Promise.resolve(undefined));
  const pedir = (op) => (typeof wrappers[op] === 'function' ? wrappers[op]() : siHay(op));

  // The lists are asked for with the settings, to spare a round trip, and
  // kept only when the settings came.
  const listas = pedir('ObtenerListasPrecios').catch(() => []);
  const [config, catalogo] = await Promise.allSettled([leerAjustes(), pedir('ObtenerCatalogo')]);
  for (const r of [config, catalogo]) {
    if (r.status === 'rejected') console.error('Error al cargar config/catalogo inicial:', r.reason);
  }
  if (config.status === 'fulfilled' && config.value) {
    aplicar(ajustesDeVenta(config.value));
    alAjustes?.(config.value);
    const r = await listas;
    aplicar({ listasPrecios: esLista(r) ? r : [] });
  }
  if (catalogo.status === 'fulfilled' && esLista(catalogo.value)) aplicar({ catalogo: catalogo.value });
  aplicar({ cargando: false });

  const pasos = [
    ['Error al cargar metodos de pago:', async () => {
      const detallados = await siHay('ObtenerMetodosPagoDetallados');
      if (esLista(detallados) && detallados.length) {
        aplicar({ metodosDetallados: detallados, metodos: detallados.map((m) => m.nombre) });
        return;
      }
      const nombres = await pedir('ObtenerMetodosPago');
      if (esLista(nombres) && nombres.length) aplicar({ metodos: nombres });
    }],
    ['Error al cargar cuentas bancarias:', async () => {
      const cuentas = await siHay('ObtenerCuentasBancarias');
      if (esLista(cuentas)) aplicar({ cuentasBancarias: cuentas });
    }],
    ['Error al cargar codigo terminal:', async () => {
      let codigo = recortar(await siHay('ObtenerCodigoTerminal'));
      if (!codigo) codigo = recortar(await siHay('GenerarCodigoTerminal'));
      aplicar({ codigoTerminal: codigo });
    }],
    ['Error al cargar alertas de pago:', async () => {
      const alertas = await siHay('ObtenerAlertasPago');
      if (esLista(alertas) && alertas.length) aplicar({ alertasPago: alertas });
    }],
    ['Error al cargar meseros:', async () => {
      const meseros = await siHay('ObtenerMeseros');
      if (esLista(meseros)) aplicar({ meseros });
    }],
  ];
  for (const [texto, paso] of pasos) {
    try { await paso(); } catch (e) { console.error(texto, e); }
  }
}
