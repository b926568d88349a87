// The end-of-day summary as the screen uses it: the received record made
// safe, the method and refund lists, the icons and the currency labels.
import { Banknote, Coins, CreditCard, DollarSign, FileText, Smartphone, Wallet } from 'lucide-react';

import { formatoBs } from '../../core/texto/bolivares.js';
import { numeroVenta } from '../../core/texto/texto.js';

// The first and last sales of a report by the numbers their receipts print
// (the record keeps the start of their ids).
export const rangoDocumentos = (d) => `${numeroVenta(d.primer_documento)} → ${numeroVenta(d.ultimo_documento)}`;
const numero = (v, siNo = 0) => {
  const n = typeof v === 'number' ? v : Number(v);
  return typeof v !== 'boolean' && v !== null && v !== '' && Number.isFinite(n) ? n : siNo;
};
const texto = (v) => (typeof v === 'string' ? v : '');
const mapa = (v) => {
  if (!v || typeof v !== 'object' || Array.isArray(v)) return {};
  return Object.fromEntries(Object.entries(v).map(([k, x]) => [k, numero(x)]));
};

const NUMEROS = ['ventas_brutas', 'total_reembolsos', 'total_descuentos', 'total_credito', 'venta_neta',
  'cantidad_ventas', 'cantidad_devoluciones', 'cantidad_descuentos', 'cantidad_creditos'];

export function normalizarDetalle(d) {
  const o = d && typeof d === 'object' ? d : {};
  const r = {};
  for (const k of NUMEROS) r[k] = numero(o[k]);
  r.numero_informe = numero(o.numero_informe, 1);
  r.tasa_bcv = numero(o.tasa_bcv, 1);
  r.primer_documento = texto(o.primer_documento);
  r.ultimo_documento = texto(o.ultimo_documento);
  r.metodos_ordenados = Array.isArray(o.metodos_ordenados) ? o.metodos_ordenados.filter((m) => typeof m === 'string') : [];
  r.por_metodo = mapa(o.por_metodo);
  r.ventas_por_metodo = mapa(o.ventas_por_metodo);
  r.reembolsos_por_metodo = mapa(o.reembolsos_por_metodo);
  return r;
}

export const DETALLE_VACIO = normalizarDetalle({});

// Ordered names first, then the other keys as received, then "Crédito".
export function metodosDeTarjeta(d) {
  const lista = [];
  const vistos = new Set();
  const poner = (nombre) => {
    if (!nombre || vistos.has(nombre)) return;
    vistos.add(nombre);
    lista.push({ nombre, monto: d.ventas_por_metodo[nombre] ?? 0 });
  };
  d.metodos_ordenados.forEach((m) => poner(m.trim()));
  Object.keys(d.ventas_por_metodo).forEach(poner);
  poner('Crédito');
  return lista;
}

export const reembolsosOrdenados = (d) => Object.entries(d.reembolsos_por_metodo)
  .filter(([, m]) => m > 0)
  .sort((a, b) => b[1] - a[1])
  .map(([nombre, monto]) => ({ nombre, monto }));

const ICONOS = [
  [['crédito', 'credito', 'cuenta por cobrar'], FileText, 'text-orange-500'],
  [['cashea'], DollarSign, 'text-amber-500'],
  [['efectivo', 'cash', 'efect'], Banknote, 'text-emerald-500'],
  [['zelle'], DollarSign, 'text-purple-500'],
  [['pago m', 'movil', 'móvil'], Smartphone, 'text-blue-500'],
  [['punto', 'tarjeta', 'pos', 'biopago'], CreditCard, 'text-amber-500'],
  [['binance', 'crypto', 'usdt'], Coins, 'text-yellow-500'],
];

export function iconoMetodo(nombre) {
  const n = String(nombre ?? '').toLowerCase();
  const hallado = ICONOS.find(([claves]) => claves.some((c) => n.includes(c)));
  return hallado ? { Icono: hallado[1], color: hallado[2] } : { Icono: Wallet, color: 'text-indigo-500' };
}

export const etiquetaModo = (modo) => (modo === 'usd' ? 'Dólares ($)' : modo === 'bs' ? 'Bolívares (Bs)' : 'Ambas monedas ($ y Bs)');

export const MODOS = ['usd', 'bs', 'ambos'];

// Every amount of the day's report in the counter's written form: "1.088,88".
export const dos = (n) => formatoBs(numero(n));
// The bolívar rate of the "bs" mode: never below 1.
export const tasaBs = (d) => (d.tasa_bcv > 1 ? d.tasa_bcv : 1);
