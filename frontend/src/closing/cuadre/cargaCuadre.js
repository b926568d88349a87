// What loading a date brings to the count's figures: the settings, this
// till's reads and the branch cloud's, each turned into the changes the
// state takes (`recalcular`). A read that fails leaves its share empty and
// says so in `fallos`, which the screen shows the cashier.
import { numero } from './figuras.js';
import { ZONA_INICIAL, sumarConfigurados } from './estadoCuadre.js';
import { cierreLocalDeFecha, leerClientesLocales, leerEsperadosLocales } from './lecturasLocales.js';

export const deAjustes = (c) => ({
  tasa: numero(c?.tasa_bcv_nube) > 0 ? numero(c.tasa_bcv_nube) : 1,
  zona: String(c?.zona_horaria ?? '').trim() || ZONA_INICIAL,
  modo: String(c?.modo_cierre ?? '').toUpperCase() === 'GENERAL' ? 'GENERAL' : 'TURNOS',
  sede: String(c?.sede_id ?? '').trim() || 'local',
});

export const SIN_NUBE = Object.freeze({ esperados: {}, clientes: {}, gastos: 0 });

export const deNube = (r) => ({ esperados: r.esperados, clientes: r.clientes, gastos: r.gastos });

async function metodosConfigurados(puente) {
  const r = await puente.ObtenerMetodosPagoDetallados();
  return Array.isArray(r) ? r.filter((m) => typeof m?.nombre === 'string').map((m) => ({ nombre: m.nombre, canal: m.canal ?? '' })) : [];
}

// This till's share of the date, every read at once. `modo` is the
// settings' closing mode: only GENERAL looks for the date's closing.
export async function leerLocal(puente, fecha, modo) {
  const fallos = [];
  const vacio = (que, valor) => (e) => {
    console.error(`Error leyendo ${que} del cierre:`, e);
    fallos.push(que);
    return valor;
  };
  const [configurados, cierreExistente, esperados, clientes] = await Promise.all([
    metodosConfigurados(puente).catch(vacio('los métodos de pago', [])),
    modo === 'GENERAL' ? cierreLocalDeFecha(puente, fecha) : null,
    leerEsperadosLocales(puente, fecha).catch(vacio('las ventas de esta caja', {})),
    leerClientesLocales(puente, fecha),
  ]);
  return { configurados, cierreExistente, locales: { esperados, clientes }, fallos };
}

// The changes of a load from the settings and this till alone: the cloud's
// share of an earlier date goes. `nubePendiente`: the cloud was asked.
export const cambiosLocales = (base, fecha, local, nubePendiente = false) => ({
  ...base,
  fecha,
  nubePendiente,
  configurados: local.configurados,
  monedas: {},
  locales: local.locales,
  nube: SIN_NUBE,
  cierreExistente: local.cierreExistente,
});

// The changes a cloud read at loading brings on top of `previo` (the state,
// or the local changes it joins): the company's rate, zone, mode and
// methods, past closings' currencies and the date's closing in GENERAL mode.
export const cambiosNube = (r, previo) => ({
  tasa: r.tasa,
  zona: r.zona,
  modo: r.modo,
  autoValidados: r.autoValidados,
  configurados: sumarConfigurados(previo.configurados, r.metodosSede),
  monedas: r.monedas ?? previo.monedas ?? {},
  nube: deNube(r),
  cierreExistente: r.cierreExistente ?? previo.cierreExistente,
  nubePendiente: false,
});

// The message of a load's failed reads, or '' when none failed.
export const avisoFallos = (fallos) => (fallos.length === 0 ? '' : `No se pudieron leer ${fallos.join(' ni ')}: el cierre puede estar incompleto.`);
