// Line and order discounts and the cart's totals, all derived from the lines
// and the order discount; nothing here is stored beside the lines.
import { pround } from '../precios/redondeo.js';

export const DESCUENTO_NULO = Object.freeze({ tipo: 'porcentaje', valor: 0 });

const num = (x) => {
  const n = Number(x);
  return Number.isFinite(n) ? n : 0;
};
const acotar = (x, min, max) => Math.min(max, Math.max(min, x));

export const brutoLinea = (l) => num(l.precio_unitario) * num(l.cantidad);

// A discount of `tipo`/`valor` over `base`: a fixed amount up to the base, or
// a percentage (0 to 100) rounded to cents.
export function montoDescuento(tipo, valor, base) {
  const v = num(valor);
  if (v <= 0) return 0;
  if (tipo === 'monto') return Math.min(base, v);
  return pround((base * acotar(v, 0, 100)) / 100);
}

export const descuentoLinea = (l) => montoDescuento(l.descuento_tipo, l.descuento_valor, brutoLinea(l));

export function calcularTotales(carrito = [], descuentoGeneral = DESCUENTO_NULO) {
  let bruto = 0;
  let descuentoLineas = 0;
  for (const l of carrito) {
    bruto += brutoLinea(l);
    descuentoLineas += descuentoLinea(l);
  }
  const base = Math.max(0, bruto - descuentoLineas);
  const descuentoOrden = montoDescuento(descuentoGeneral?.tipo, descuentoGeneral?.valor, base);
  const descuentos = descuentoLineas + descuentoOrden;
  return {
    bruto,
    descuentoLineas,
    base,
    descuentoOrden,
    descuentos,
    total: Math.max(0, bruto - descuentos),
    porcentaje: bruto > 0 ? Math.round((descuentos / bruto) * 100) : 0,
  };
}

// The lines as the back end takes them: each with its computed discount.
export const lineasConDescuento = (carrito = []) => carrito.map((l) => ({ ...l, descuento: descuentoLinea(l) }));

export const claveLinea = (l) => l.id || l.producto_id;

// The stored value of a discount: not below 0, at most 100 % or `tope`.
export function valorAcotado(tipo, valor, tope) {
  const v = Math.max(0, num(valor));
  return tipo === 'monto' ? Math.min(v, Math.max(0, tope)) : Math.min(v, 100);
}

// Applying the dialog: `ambito` 'general' or 'unitario', `clave` the line.
export function aplicarDescuento(estado, { ambito, clave, tipo, texto }) {
  const v = num(String(texto ?? '').replace(',', '.'));
  if (ambito === 'general') {
    const { base } = calcularTotales(estado.carrito, DESCUENTO_NULO);
    return { ...estado, descuentoGeneral: { tipo, valor: valorAcotado(tipo, v, base) } };
  }
  const linea = estado.carrito.find((l) => claveLinea(l) === clave) ?? estado.carrito[0];
  if (!linea) return estado;
  return {
    ...estado,
    carrito: estado.carrito.map((l) => (l === linea
      ? { ...l, descuento_tipo: tipo, descuento_valor: valorAcotado(tipo, v, brutoLinea(l)) }
      : l)),
  };
}

function sinDescuento(l) {
  const { descuento_tipo: _t, descuento_valor: _v, ...resto } = l;
  return resto;
}

export function quitarDescuento(estado, { ambito, clave }) {
  if (ambito === 'general') return { ...estado, descuentoGeneral: { ...estado.descuentoGeneral, valor: 0 } };
  const linea = estado.carrito.find((l) => claveLinea(l) === clave) ?? estado.carrito[0];
  if (!linea) return estado;
  return {
    ...estado,
    carrito: estado.carrito.map((l) => (l === linea ? sinDescuento(l) : l)),
  };
}

export function quitarTodosLosDescuentos(estado) {
  return { ...estado, descuentoGeneral: { ...estado.descuentoGeneral, valor: 0 }, carrito: estado.carrito.map(sinDescuento) };
}
