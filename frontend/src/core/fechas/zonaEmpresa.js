// The company's date, its offset and the business day. The business day ends
// at 06:00: hours before that belong to the previous date.
import { ZONA_PREDETERMINADA } from './marcasTiempo.js';
import { recortar } from '../texto/texto.js';

const MINUTO_MS = 60000;
const DIA_MS = 24 * 60 * MINUTO_MS;
const HORA_CAMBIO_DIA = 6;
const DESFASE_RESPALDO = -240;

const dosCifras = (n) => String(n).padStart(2, '0');

function textoFechaUTC(fecha) {
  return `${fecha.getUTCFullYear()}-${dosCifras(fecha.getUTCMonth() + 1)}-${dosCifras(fecha.getUTCDate())}`;
}

function textoFechaLocal(fecha) {
  return `${fecha.getFullYear()}-${dosCifras(fecha.getMonth() + 1)}-${dosCifras(fecha.getDate())}`;
}

// Wall-clock fields of the instant in the zone; throws RangeError for a zone
// the browser does not accept.
// A formatter per zone, built once: building one is far dearer than using
// it, and a screen asks for its operating day on every render.
const formatosZona = new Map();
function formatoZona(zona) {
  let f = formatosZona.get(zona);
  if (!f) {
    f = new Intl.DateTimeFormat('en-US', {
      timeZone: zona,
      hour12: false,
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
      second: '2-digit',
    });
    formatosZona.set(zona, f);
  }
  return f;
}

function camposEnZona(instante, zona) {
  const formato = formatoZona(zona);
  const campos = {};
  for (const p of formato.formatToParts(instante)) {
    if (p.type !== 'literal') campos[p.type] = Number(p.value);
  }
  // Some engines write midnight as hour 24 of the same day.
  if (campos.hour === 24) campos.hour = 0;
  return campos;
}

function desfaseEstricto(instante, zona) {
  const fecha = new Date(instante);
  const c = camposEnZona(fecha, zona);
  const comoUTC = Date.UTC(c.year, c.month - 1, c.day, c.hour, c.minute, c.second);
  const minutos = Math.round((comoUTC - fecha.getTime()) / MINUTO_MS);
  if (!Number.isFinite(minutos)) throw new RangeError('desfase no calculable');
  return minutos;
}

export function desfaseZonaMinutos(instante, zona) {
  try {
    return desfaseEstricto(instante, zona);
  } catch {
    return DESFASE_RESPALDO;
  }
}

export function fechaHoyEmpresa(zona = ZONA_PREDETERMINADA, instante = new Date()) {
  try {
    const c = camposEnZona(new Date(instante), zona);
    return `${c.year}-${dosCifras(c.month)}-${dosCifras(c.day)}`;
  } catch {
    return textoFechaLocal(new Date(instante));
  }
}

function diaOperativoConDesfase(ahora, desfaseMin) {
  let enZona = new Date(ahora.getTime() + desfaseMin * MINUTO_MS);
  if (enZona.getUTCHours() < HORA_CAMBIO_DIA) enZona = new Date(enZona.getTime() - DIA_MS);
  return textoFechaUTC(enZona);
}

export function diaOperativo(zona = ZONA_PREDETERMINADA) {
  const ahora = new Date();
  try {
    return diaOperativoConDesfase(ahora, desfaseEstricto(ahora, zona));
  } catch {
    // The zone cannot be used: the machine's own offset.
    return diaOperativoConDesfase(ahora, -ahora.getTimezoneOffset());
  }
}

function textoDesfase(minutos) {
  const signo = minutos < 0 ? '-' : '+';
  const a = Math.abs(minutos);
  return `${signo}${dosCifras(Math.floor(a / 60))}:${dosCifras(a % 60)}`;
}

const FECHA = /^(\d{4})-(\d{2})-(\d{2})$/;

// From 00:00 of the date to 06:00 of the next, each with its own offset taken
// at 12:00 UTC of that date (so a change of summer time overnight is followed).
export function ventanaTurnoDia(fecha, zona = ZONA_PREDETERMINADA) {
  const m = FECHA.exec(recortar(fecha));
  const mediodia = m ? new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12)) : null;
  if (!mediodia || textoFechaUTC(mediodia) !== m[0]) {
    throw new Error(`Fecha inválida para el turno: "${fecha ?? ''}" (se espera AAAA-MM-DD)`);
  }
  const siguiente = new Date(mediodia.getTime() + DIA_MS);
  return {
    startShiftIso: `${textoFechaUTC(mediodia)}T00:00:00${textoDesfase(desfaseZonaMinutos(mediodia, zona))}`,
    endShiftIso: `${textoFechaUTC(siguiente)}T06:00:00${textoDesfase(desfaseZonaMinutos(siguiente, zona))}`,
  };
}

// The names the closing, sync and waiter screens use for the same helpers.
export const offsetZonaMinutos = desfaseZonaMinutos;
export const fechaOperativaZona = diaOperativo;
export const rangoTurnoZona = ventanaTurnoDia;
