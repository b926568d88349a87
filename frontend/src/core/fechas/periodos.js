// Rules of the date-range picker, kept apart from its markup. Dates travel as
// YYYY-MM-DD text; presets use the machine's own date.
import {
  addDays,
  addMonths,
  addWeeks,
  addYears,
  endOfMonth,
  endOfWeek,
  endOfYear,
  format,
  isValid,
  parse,
  startOfMonth,
  startOfWeek,
  startOfYear,
} from 'date-fns';
import { es } from 'date-fns/locale/es';

const SEMANA = { weekStartsOn: 1 };

export const DIAS_SEMANA = ['LU', 'MA', 'MI', 'JU', 'VI', 'SA', 'DO'];

export function leerFecha(texto) {
  if (typeof texto !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(texto)) return null;
  const fecha = parse(texto, 'yyyy-MM-dd', new Date());
  return isValid(fecha) ? fecha : null;
}

export const textoFecha = (fecha) => format(fecha, 'yyyy-MM-dd');

// Day and month without leading zeros: 3/12/2026.
export function fechaCorta(texto) {
  const fecha = leerFecha(texto);
  return fecha ? format(fecha, 'd/M/yyyy') : '';
}

export function textoRango(inicio, fin, placeholder) {
  const a = fechaCorta(inicio);
  const b = fechaCorta(fin);
  if (a && b) return a === b ? a : `${a} - ${b}`;
  if (a) return `Desde ${a}`;
  if (b) return `Hasta ${b}`;
  return placeholder;
}

export function textoBorrador(inicio, fin) {
  if (!inicio) return 'Seleccione fecha de inicio';
  return `${fechaCorta(inicio)} - ${fechaCorta(fin || inicio)}`;
}

export function tituloMes(mes) {
  const t = format(mes, 'MMMM yyyy', { locale: es });
  return t.charAt(0).toUpperCase() + t.slice(1);
}

// Six weeks from the Monday on or before the first of the month.
export function diasDeCuadricula(mes) {
  const primero = startOfWeek(startOfMonth(mes), SEMANA);
  return Array.from({ length: 42 }, (_, i) => addDays(primero, i));
}

// Choosing one end of the range drags the other along when they would cross.
export function elegirInicio(borrador, dia) {
  const fin = borrador.fin && borrador.fin < dia ? dia : borrador.fin;
  return { inicio: dia, fin };
}

export function elegirFin(borrador, dia) {
  const inicio = borrador.inicio && borrador.inicio > dia ? dia : borrador.inicio;
  return { inicio, fin: dia };
}

function rango(desde, hasta) {
  return { inicio: textoFecha(desde), fin: textoFecha(hasta) };
}

export const PRESETS = [
  { etiqueta: 'Hoy', calcular: (hoy) => rango(hoy, hoy) },
  { etiqueta: 'Ayer', calcular: (hoy) => rango(addDays(hoy, -1), addDays(hoy, -1)) },
  { etiqueta: 'Esta semana', calcular: (hoy) => rango(startOfWeek(hoy, SEMANA), endOfWeek(hoy, SEMANA)) },
  {
    etiqueta: 'Última semana',
    calcular: (hoy) => rango(startOfWeek(addWeeks(hoy, -1), SEMANA), endOfWeek(addWeeks(hoy, -1), SEMANA)),
  },
  { etiqueta: 'Este mes', calcular: (hoy) => rango(startOfMonth(hoy), endOfMonth(hoy)) },
  { etiqueta: 'Último mes', calcular: (hoy) => rango(startOfMonth(addMonths(hoy, -1)), endOfMonth(addMonths(hoy, -1))) },
  { etiqueta: 'Este año', calcular: (hoy) => rango(startOfYear(hoy), endOfYear(hoy)) },
  { etiqueta: 'Último año', calcular: (hoy) => rango(startOfYear(addYears(hoy, -1)), endOfYear(addYears(hoy, -1))) },
];
