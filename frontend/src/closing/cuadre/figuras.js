// The count tab's figures: what the system expects per method from this
// till and the branch's cloud, the customers behind it, the totals and each
// card's comparison. Courtesy never counts anywhere.
import { formatoBs } from '../../core/texto/bolivares.js';
import { canonMetodo, mismoMetodo } from './metodosArqueo.js';

export const ESPERADOS_INICIALES = Object.freeze({ 'Pago Móvil': 0, 'Punto de Venta': 0, Zelle: 0, Efectivo: 0 });

const UMBRAL_CUADRE = 0.05;
const UMBRAL_DUPLICADO = 0.005;

export const numero = (v) => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : 0;
};
export const textoDe = (v) => (v == null ? '' : typeof v === 'string' ? v : typeof v === 'number' ? String(v) : '');

export const esCortesia = (metodo) => canonMetodo(metodo) === 'cortesia';

// Dollars in a row's currency, two decimals; empty for nothing to show.
export function montoEnMoneda(dolares, moneda, tasa, tasaPantalla) {
  if (dolares == null || dolares === '') return '';
  const d = Number(dolares);
  if (!Number.isFinite(d) || Math.abs(d) < 0.001) return '';
  const t = Number(tasa) > 0 ? Number(tasa) : Number(tasaPantalla) > 0 ? Number(tasaPantalla) : 1;
  return (moneda === 'VES' ? d * t : d).toFixed(2);
}

// The cloud already holds this till's synchronised sales: the larger amount
// of a matched method wins, never the sum, and it keeps the local name.
export function combinarEsperados(locales = {}, nube = {}) {
  const r = {};
  for (const [k, v] of Object.entries(locales ?? {})) if (!esCortesia(k)) r[k] = numero(v);
  for (const [k, v] of Object.entries(nube ?? {})) {
    if (esCortesia(k)) continue;
    const monto = numero(v);
    const local = Object.keys(r).find((l) => mismoMetodo(l, k));
    if (local === undefined) r[k] = monto;
    else if (Math.abs(monto) > Math.abs(r[local])) r[local] = monto;
  }
  return r;
}

const presente = (v) => v != null && v !== '';

// The customers already under one method, found by payment and by document,
// so a day of thousands of payments is merged without comparing each pair.
class Lista {
  filas = [];
  ids = new Set();
  porFactura = new Map();
  porDocumento = new Map();

  static agregarA(mapa, clave, c) {
    if (!presente(clave)) return;
    const l = mapa.get(clave);
    if (l) l.push(c);
    else mapa.set(clave, [c]);
  }

  repetido(c) {
    if (presente(c.pagoId) && this.ids.has(c.pagoId)) return true;
    const candidatos = [
      ...(presente(c.facturaId) ? this.porFactura.get(c.facturaId) ?? [] : []),
      ...(presente(c.numeroDocumento) ? [...(this.porDocumento.get(c.numeroDocumento) ?? []), ...(this.porFactura.get(c.numeroDocumento) ?? [])] : []),
    ];
    return candidatos.some((o) => Math.abs(numero(o.ventaMonto) - numero(c.ventaMonto)) < UMBRAL_DUPLICADO
      && textoDe(o.referencia) === textoDe(c.referencia));
  }

  agregar(c) {
    this.filas.push(c);
    if (presente(c.pagoId)) this.ids.add(c.pagoId);
    Lista.agregarA(this.porFactura, c.facturaId, c);
    Lista.agregarA(this.porDocumento, c.numeroDocumento, c);
  }
}

export function combinarClientes(locales = {}, nube = {}) {
  const listas = new Map();
  for (const mapa of [locales, nube]) {
    for (const [metodo, lista] of Object.entries(mapa ?? {})) {
      if (esCortesia(metodo) || !Array.isArray(lista)) continue;
      const clave = [...listas.keys()].find((k) => mismoMetodo(k, metodo)) ?? metodo;
      if (!listas.has(clave)) listas.set(clave, new Lista());
      const destino = listas.get(clave);
      for (const c of lista) if (c && !destino.repetido(c)) destino.agregar(c);
    }
  }
  return Object.fromEntries([...listas].map(([k, l]) => [k, l.filas]));
}

export function totales(esperados = {}, gastos = 0) {
  let brutas = 0;
  for (const [k, v] of Object.entries(esperados ?? {})) if (!esCortesia(k)) brutas += numero(v);
  const g = numero(gastos);
  return { ventasBrutas: brutas, gastos: g, netoEsperado: brutas - g };
}

// By its own key or by any key of the same canon.
export function esperadoDe(esperados, metodo) {
  const canon = canonMetodo(metodo);
  let suma = 0;
  for (const [k, v] of Object.entries(esperados ?? {})) {
    if (k === metodo || (canon !== '' && canonMetodo(k) === canon)) suma += numero(v);
  }
  return suma;
}

// Counted rows in dollars: bolívares through the screen's rate.
export function fisicoEnDolares(filas = [], tasa = 1) {
  const t = Number(tasa) > 0 ? Number(tasa) : 1;
  let suma = 0;
  for (const f of filas ?? []) {
    const m = numero(f?.monto);
    suma += f?.moneda === 'VES' ? m / t : m;
  }
  return suma;
}

export function figurasTarjeta(sistema, fisico) {
  const s = numero(sistema);
  const f = numero(fisico);
  const diferencia = f - s;
  let estado = 'cuadrado';
  if (Math.abs(diferencia) >= UMBRAL_CUADRE - 1e-9) estado = diferencia < 0 ? 'faltan' : 'sobran';
  return { sistema: s, fisico: f, diferencia, estado, conInsignia: s > 0 || f > 0 };
}

// Written as every screen writes amounts: "1.324,46".
export const dinero = (v) => formatoBs(numero(v));

export function textoInsignia({ estado, diferencia }) {
  if (estado === 'cuadrado') return 'Cuadrado';
  return estado === 'faltan' ? `Faltan -$${dinero(Math.abs(diferencia))}` : `Sobran +$${dinero(diferencia)}`;
}

export function textoEstado({ estado, diferencia }) {
  if (estado === 'cuadrado') return '¡Totalmente Cuadrado!';
  return estado === 'faltan'
    ? `⚠️ Faltan por justificar: -$${dinero(Math.abs(diferencia))}`
    : `ℹ️ Sobrante declarado: +$${dinero(diferencia)}`;
}

// A card's rows per receiving bank: rows, bolívares and dollars.
export function resumenPorBanco(filas = []) {
  const bancos = new Map();
  for (const f of filas ?? []) {
    const banco = textoDe(f?.banco).trim();
    if (banco === '') continue;
    const b = bancos.get(banco) ?? { banco, txs: 0, bs: 0, usd: 0 };
    b.txs += 1;
    if (f.moneda === 'VES') b.bs += numero(f.monto);
    else b.usd += numero(f.monto);
    bancos.set(banco, b);
  }
  return [...bancos.values()];
}
