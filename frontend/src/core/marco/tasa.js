// The effective rate shown in the header: the official rate plus the local
// adjustment, never below 1.

export function tasaEfectiva(oficial, puntos) {
  const suma = (Number(oficial) || 0) + (Number(puntos) || 0);
  return suma > 1 ? suma : 1;
}

export { formatoBs as formatoTasa } from '../texto/bolivares.js';
