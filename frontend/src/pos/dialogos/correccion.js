// The payment correction's arithmetic: the lines it opens with, the summary,
// the helper buttons and what a save sends.
import { pround } from '../precios/redondeo.js';

const numero = (v) => Number(v) || 0;
const dosO0 = (n) => (n === 0 ? '0.00' : n.toFixed(2));
let siguiente = 0;
const nuevaClave = () => `linea-${++siguiente}`;

export const METODO_PREDETERMINADO = 'Efectivo USD';
export const metodoDePago = (p) => p?.tipo || p?.tipo_pago || '';

// With payments, one line each; else the sale's method names sharing
// total + tip; else none.
export function lineasIniciales(venta, pagos, metodos = []) {
  if (pagos?.length) {
    return pagos.map((p) => ({
      clave: nuevaClave(),
      id: p.id ?? '',
      tipo: metodoDePago(p) || metodos[0] || METODO_PREDETERMINADO,
      monto: String(numero(p.monto)),
    }));
  }
  const nombres = Array.isArray(venta?.metodos_pago) ? venta.metodos_pago : [];
  if (!nombres.length) return [];
  const aRepartir = numero(venta.total) + numero(venta.propina);
  const cada = (nombres.length === 1 ? aRepartir : aRepartir / nombres.length).toFixed(2);
  return nombres.map((tipo) => ({ clave: nuevaClave(), id: '', tipo, monto: cada }));
}

export const textoPropinaInicial = (propina) => (numero(propina) === 0 ? '0.00' : numero(propina).toFixed(2));

// t, S, what is due and the gap between them.
export function resumenCorreccion(consumo, textoPropina, lineas) {
  const t = Math.max(0, numero(textoPropina));
  const suma = pround(lineas.reduce((s, l) => s + numero(l.monto), 0));
  const aCubrir = pround(numero(consumo) + t);
  const diferencia = pround(aCubrir - suma);
  const excedente = suma - numero(consumo);
  return {
    t,
    suma,
    aCubrir,
    diferencia,
    cuadra: Math.abs(diferencia) < 0.01,
    // "Tomar excedente" when the lines pass the consumption and the tip is not that excess yet.
    excedente: excedente > 0.005 && Math.abs(t - excedente) > 0.005 ? excedente : null,
  };
}

export function lineaNueva(lineas, consumo, textoPropina, metodos = []) {
  const t = Math.max(0, numero(textoPropina));
  const falta = Math.max(0, numero(consumo) + t - lineas.reduce((s, l) => s + numero(l.monto), 0));
  const usados = new Set(lineas.map((l) => l.tipo));
  const tipo = metodos.find((m) => !usados.has(m)) ?? metodos[0] ?? METODO_PREDETERMINADO;
  return [...lineas, { clave: nuevaClave(), id: '', tipo, monto: dosO0(pround(falta)) }];
}

export const propinaDelExcedente = (consumo, lineas) => {
  const suma = lineas.reduce((s, l) => s + numero(l.monto), 0);
  return pround(Math.max(0, suma - numero(consumo))).toFixed(2);
};

// The last line takes what makes all lines add up to `objetivo`.
export function ajustarUltima(lineas, objetivo) {
  if (!lineas.length) return lineas;
  const otras = lineas.slice(0, -1).reduce((s, l) => s + numero(l.monto), 0);
  const monto = Math.max(0, pround(objetivo - otras));
  return [...lineas.slice(0, -1), { ...lineas.at(-1), monto: dosO0(monto) }];
}

// Payments that cover exactly the consumption while the tip shown is still
// the loaded one carry no tip.
export function propinaAEnviar({ consumo, textoPropina, lineas, propinaCargada }) {
  const t = Math.max(0, numero(textoPropina));
  const suma = lineas.reduce((s, l) => s + numero(l.monto), 0);
  const cargada = numero(propinaCargada);
  if (Math.abs(suma - numero(consumo)) < 0.01 && cargada > 0 && textoPropina === textoPropinaInicial(cargada)) return 0;
  return t;
}

export const pagosAEnviar = (lineas) => lineas.map((l) => ({ id: l.id ?? '', tipo: l.tipo, monto: numero(l.monto) }));

export const metodosDistintos = (pagos) => [...new Set(pagos.map((p) => p.tipo).filter(Boolean))];
