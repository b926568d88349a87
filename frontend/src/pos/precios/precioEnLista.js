import { pround } from './redondeo.js';

// The product's own price for a list wins when it is a positive number;
// otherwise the list's percentage applies to the base price.
export function precioEnLista(precioBase, lista, precioPropio) {
  const base = Math.max(0, Number(precioBase) || 0);
  const propio = Number(precioPropio);
  if (precioPropio != null && Number.isFinite(propio) && propio > 0) return pround(propio);
  const p = Number(lista?.porcentaje_modificador) || 0;
  let precio = base;
  if (lista?.tipo_calculo === 'PORCENTAJE_DESCUENTO') precio = base * (1 - p / 100);
  else if (lista?.tipo_calculo === 'PORCENTAJE_AUMENTO') precio = base * (1 + p / 100);
  return pround(Math.max(0, precio));
}

