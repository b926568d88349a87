// The rules of the numeric field, apart from React so they read as a table.
import { recortar } from '../texto/texto.js';

const INCOMPLETOS = new Set(['', '-', '.', '-.']);
export const esIncompleto = (texto) => INCOMPLETOS.has(texto);

export function acotar(n, min, max) {
  let r = n;
  if (min != null && r < min) r = min;
  if (max != null && r > max) r = max;
  return r;
}

export function valorRespaldo({ emptyFallback, min, max }) {
  let base = 0;
  if (emptyFallback != null) base = emptyFallback;
  else if (min != null && min > 0) base = min;
  return acotar(base, min, max);
}

// "," is a decimal point for the cashier; anything else that is not part of
// a number is dropped as it is typed.
export function limpiarNumero(texto, { allowDecimal = true, allowNegative = false } = {}) {
  const crudo = String(texto ?? '').replace(/,/g, '.').replace(/\s+/g, '');
  let salida = '';
  let conPunto = false;
  for (const c of crudo) {
    if (c >= '0' && c <= '9') salida += c;
    else if (c === '.' && allowDecimal && !conPunto) { salida += c; conPunto = true; }
    else if (c === '-' && allowNegative && salida === '') salida += c;
  }
  return salida;
}

const leer = (texto) => {
  const n = Number(texto);
  return Number.isFinite(n) ? n : null;
};

// What an edit reports: the cleaned text and its number.
export function alEditar(texto, opciones) {
  const limpio = limpiarNumero(texto, opciones);
  const respaldo = valorRespaldo(opciones);
  if (esIncompleto(limpio)) return { texto: limpio, numero: respaldo };
  const n = leer(limpio);
  return { texto: limpio, numero: n == null ? respaldo : acotar(n, opciones.min, opciones.max) };
}

// What leaving the field reports. A text `value` may stay empty or keep what
// was typed ("1.50"); a numeric one always settles on a number.
export function alSalir(texto, opciones) {
  const { value, emptyFallback, min, max } = opciones;
  const respaldo = valorRespaldo(opciones);
  const recortado = recortar(texto);
  const valorEsTexto = typeof value === 'string';
  if (esIncompleto(recortado)) {
    if (valorEsTexto && emptyFallback == null) return { texto: '', numero: respaldo };
    return { texto: String(respaldo), numero: respaldo };
  }
  const leido = leer(recortado);
  const n = leido == null ? respaldo : leido;
  const acotado = acotar(n, min, max);
  const conservar = valorEsTexto && acotado === n && leido != null && !recortado.endsWith('.');
  const mostrado = conservar ? recortado : String(acotado);
  return { texto: mostrado, numero: acotado };
}

export function textoMostrado(value) {
  if (value == null) return '';
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
  return String(value);
}
