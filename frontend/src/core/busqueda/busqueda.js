// Accent- and case-insensitive search, so "cafe" finds "CAFÉ".
import { recortar } from '../texto/texto.js';

export function normalizarBusqueda(valor) {
  if (valor == null) return '';
  return String(valor).normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase().trim();
}

export function coincideBusqueda(valor, consulta) {
  if (recortar(consulta) === '') return true;
  if (valor == null) return false;
  return normalizarBusqueda(valor).includes(normalizarBusqueda(consulta));
}
