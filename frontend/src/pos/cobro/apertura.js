// Opening the checkout: what it shows first, or that it must not open.
// `ops`: {ofrece, llamar} of the bridge, for the operations with no wrapper.
import { recortar } from '../../core/texto/texto.js';
import { guardarClienteCobro } from './cliente.js';
import { numero, tasaDeLineas } from './importes.js';
import { lineaDePago, nuevaLinea } from './lineas.js';
import { pround } from '../precios/redondeo.js';

export const pedirSiHay = (ops, op, ...args) => (ops.ofrece(op) ? ops.llamar(op, ...args) : Promise.resolve(undefined));

export const cuentaActual = (estado, cuentasAbiertas = []) => (estado.ordenId ? cuentasAbiertas.find((c) => c?.id === estado.ordenId) ?? null : null);

export const pagadaEnMesa = (cuenta) => cuenta?.estado_mesa === 'PAGADA_EN_MESA' && numero(cuenta.saldo_pendiente) <= 0.02;

// The tip on opening and closing: restaurant mode keeps the one set, else
// the account's stored one.
export function propinaDeApertura(propina, cuenta, restaurante) {
  if (!restaurante) return 0;
  return Math.max(0, numero(propina) || numero(cuenta?.propina));
}

async function pagosTomados(ops, ordenId, tasa) {
  try {
    const r = await pedirSiHay(ops, 'ObtenerPagosPedido', ordenId);
    return Array.isArray(r) ? r.filter((p) => numero(p?.monto) > 0).map((p) => lineaDePago(p, tasa)) : [];
  } catch (e) {
    console.error('Error al obtener pagos del pedido:', e);
    return [];
  }
}

// Resolves {accion: 'nada' | 'liberar'} or {accion: 'abrir', propina, lineas}.
// `alCuentas(lista)` takes the reloaded bank accounts whenever they come.
export async function abrirCobro({ venta, puente, ops, cuentasAbiertas, restaurante, metodo = '', alCuentas }) {
  const estado = venta.leer();
  if (estado.carrito.length === 0) return { accion: 'nada' };
  const cuenta = cuentaActual(estado, cuentasAbiertas);
  if (pagadaEnMesa(cuenta)) return { accion: 'liberar' };
  if (!estado.clienteId && recortar(estado.clienteDocumento) && recortar(estado.clienteNombre)) {
    await guardarClienteCobro(estado, puente, (id) => venta.actualizar((s) => ({ ...s, clienteId: id })));
  }
  const propina = propinaDeApertura(estado.propina, cuenta, restaurante);
  pedirSiHay(ops, 'ObtenerCuentasBancarias').then((r) => { if (Array.isArray(r)) alCuentas?.(r); }, () => {});

  const tasa = tasaDeLineas(venta.tasa);
  const aCobrar = pround(venta.totales.total + propina);
  const tomadas = cuenta && numero(cuenta.total_pagado) > 0 ? await pagosTomados(ops, estado.ordenId, tasa) : [];
  if (!tomadas.length) return { accion: 'abrir', propina, lineas: [nuevaLinea(metodo, aCobrar, tasa)] };
  const resto = Math.max(0, pround(aCobrar - tomadas.reduce((s, l) => s + numero(l.usd), 0)));
  return { accion: 'abrir', propina, lineas: resto > 0.01 ? [...tomadas, nuevaLinea(metodo, resto, tasa)] : tomadas };
}
