// What the checkout owes and has received, each with its own threshold, and
// the two rate rules: the lines and the sale take 1 for a rate not above 0,
// the summary and the change take the rate as it is.
import { pround } from '../precios/redondeo.js';

export const tasaDeLineas = (tasa) => (Number(tasa) > 0 ? Number(tasa) : 1);

// A typed amount as a number; what does not read is 0.
export const numero = (texto) => {
  const n = Number(texto);
  return Number.isFinite(n) ? n : 0;
};

export const dosDecimales = (n) => pround(n).toFixed(2);

export function calcularCobro(lineas, total, propina) {
  const recibido = pround(lineas.reduce((s, l) => s + numero(l.usd), 0));
  const aPagar = pround(total + propina);
  const credito = pround(Math.max(0, aPagar - recibido));
  return {
    recibido,
    aPagar,
    credito,
    hayCredito: credito >= 0.01,
    vuelto: recibido - aPagar > 0.005 ? recibido - aPagar : 0,
  };
}

// The change after the sale: not rounded.
export const cambioDe = (recibido, total, propina) => (recibido > total + propina ? recibido - (total + propina) : 0);

export const PORCENTAJES_PROPINA = [5, 8, 12];
export const montoPropina = (total, porcentaje) => Math.round(total * porcentaje) / 100;
export const propinaActiva = (propina, monto) => propina > 0 && Math.abs(propina - monto) < 0.005;
