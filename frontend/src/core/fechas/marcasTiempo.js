// Timestamps from the back end read and shown in the company's zone.
import { recortar } from '../texto/texto.js';

export const ZONA_PREDETERMINADA = 'America/Caracas';

// SQLite's own UTC text and its "T" variant: no offset, so UTC.
const SIN_OFFSET = /^(\d{4}-\d{2}-\d{2})[ T](\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)$/;

export function parsearFechaHora(valor) {
  if (valor === null || valor === undefined) return null;
  if (valor instanceof Date) return Number.isNaN(valor.getTime()) ? null : valor;
  const texto = String(valor).trim();
  if (!texto) return null;
  const m = SIN_OFFSET.exec(texto);
  if (m) {
    const utc = new Date(`${m[1]}T${m[2]}Z`);
    if (!Number.isNaN(utc.getTime())) return utc;
  }
  const fecha = new Date(texto);
  return Number.isNaN(fecha.getTime()) ? null : fecha;
}

function esVacio(valor) {
  return recortar(valor) === '';
}

const FORMATO_FECHA_HORA = {
  day: '2-digit',
  month: '2-digit',
  year: 'numeric',
  hour: '2-digit',
  minute: '2-digit',
  hour12: true,
};

// A formatter per zone and form, built once: building one is far dearer
// than using it, and a table formats a time on every row. Null for a zone
// the browser does not know.
const formatosFechaHora = new Map();
function formatoFechaHora(zona, opciones) {
  const clave = `${zona}\n${opciones ? JSON.stringify(opciones) : ''}`;
  if (!formatosFechaHora.has(clave)) {
    let f = null;
    try {
      f = new Intl.DateTimeFormat('es-VE', { ...(opciones ?? FORMATO_FECHA_HORA), timeZone: zona });
    } catch { /* a zone the browser does not know */ }
    formatosFechaHora.set(clave, f);
  }
  return formatosFechaHora.get(clave);
}

export function formatearFechaHora(valor, zona = ZONA_PREDETERMINADA, opciones = null) {
  if (esVacio(valor)) return '-';
  const fecha = parsearFechaHora(valor);
  if (!fecha) return String(valor);
  const formato = formatoFechaHora(zona, opciones);
  return formato ? formato.format(fecha) : fecha.toLocaleString('es-VE');
}

const FORMATO_FECHA = { day: '2-digit', month: '2-digit', year: 'numeric' };

// A formatter per zone, built once: building one is far dearer than using it,
// and a table formats a date on every row.
const formatosFecha = new Map();
function formatoFecha(zona) {
  let f = formatosFecha.get(zona);
  if (!f) {
    f = new Intl.DateTimeFormat('es-VE', { ...FORMATO_FECHA, timeZone: zona });
    formatosFecha.set(zona, f);
  }
  return f;
}

export function formatearFecha(valor, zona = ZONA_PREDETERMINADA) {
  if (esVacio(valor)) return '—';
  const fecha = parsearFechaHora(valor);
  if (!fecha) return String(valor).slice(0, 10);
  try {
    return formatoFecha(zona).format(fecha);
  } catch {
    return fecha.toLocaleDateString('es-VE', FORMATO_FECHA);
  }
}

export function minutosTranscurridos(valor, ahora = Date.now()) {
  const fecha = parsearFechaHora(valor);
  if (!fecha) return 0;
  const fin = ahora instanceof Date ? ahora.getTime() : Number(ahora);
  const minutos = Math.round((fin - fecha.getTime()) / 60000);
  return Number.isFinite(minutos) ? Math.max(0, minutos) : 0;
}
