// The count tab's state and how each result (loading, the 8-second
// refresh, a realtime change) lands on it. Each is applied to the state as
// it is when the result arrives, never to the one its call started from.
import { METODOS_BASE, canonMetodo, construirMetodosArqueo } from './metodosArqueo.js';
import { ESPERADOS_INICIALES, combinarClientes, combinarEsperados, totales } from './figuras.js';

export const ZONA_INICIAL = 'America/Caracas';
export const AUTOVALIDADOS_INICIALES = Object.freeze(['Cashea', 'Crédito']);

export function estadoInicial(fecha) {
  return {
    tasa: 1,
    sede: 'local',
    modo: 'TURNOS',
    zona: ZONA_INICIAL,
    fecha,
    autoValidados: [...AUTOVALIDADOS_INICIALES],
    esperados: { ...ESPERADOS_INICIALES },
    clientes: {},
    ventasBrutas: 0,
    gastos: 0,
    netoEsperado: 0,
    metodos: construirMetodosArqueo(),
    locales: { esperados: {}, clientes: {} },
    nube: { esperados: {}, clientes: {}, gastos: 0 },
    configurados: [],
    monedas: {},
    cierreExistente: null,
    // The branch cloud's share of the date asked and not answered yet.
    nubePendiente: false,
  };
}

// Configured methods of the branch, a new canon each.
export function sumarConfigurados(actuales, nuevos) {
  const r = [...actuales];
  const canones = new Set(r.map((m) => canonMetodo(m.nombre)));
  for (const m of nuevos ?? []) {
    const c = canonMetodo(m?.nombre);
    if (c && !canones.has(c)) {
      canones.add(c);
      r.push({ nombre: m.nombre, canal: m.canal ?? '' });
    }
  }
  return r;
}

// The previous list while the rebuilt one says the same, so a refresh that
// finds nothing new changes nothing that follows the list.
const mismoContenido = (nuevo, previo) => (JSON.stringify(nuevo) === JSON.stringify(previo) ? previo : nuevo);

// Merges what is kept aside and rebuilds the method list, every custom
// method of the previous list kept: once detected, listed for good.
export function recalcular(prev, cambios = {}) {
  const s = { ...prev, ...cambios };
  const esperados = combinarEsperados(s.locales.esperados, s.nube.esperados);
  const clientes = combinarClientes(s.locales.clientes, s.nube.clientes);
  const t = totales(esperados, s.nube.gastos);
  const extras = prev.metodos.filter((m) => m.isCustom);
  const metodos = mismoContenido(construirMetodosArqueo(METODOS_BASE, s.configurados, esperados, clientes, extras, s.monedas), prev.metodos);
  return { ...s, esperados, clientes, ...t, metodos };
}

// A method the cashier adds by hand, unless its name is blank or listed.
export function conMetodoNuevo(prev, metodo) {
  const metodos = construirMetodosArqueo([], [], {}, {}, [...prev.metodos, metodo]);
  if (metodos.length === prev.metodos.length) return prev;
  return { ...prev, metodos, esperados: { ...prev.esperados, [metodo.id.trim()]: 0 } };
}
