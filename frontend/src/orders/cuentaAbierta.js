// The rules of open accounts that decide a value: names, the reopening of an
// account into the cart, the card's age and colour and the save to run.
import { minutosTranscurridos } from '../core/fechas/marcasTiempo.js';
import { etiquetaMesa, recortar } from '../core/texto/texto.js';
import { lineasConDescuento } from '../pos/descuentos/totales.js';
import { nombreMesero } from '../pos/cobro/finalizar.js';

export { pagadaEnMesa } from '../pos/cobro/apertura.js';

const num = (x) => {
  const n = Number(x);
  return Number.isFinite(n) ? n : 0;
};

// Cents, halves away from zero.
export function redondear2(x) {
  const n = num(x);
  return (Math.sign(n) * Math.round(Math.abs(n) * 100 + 1e-9)) / 100;
}

export const esRestaurante = (rubro) => rubro !== 'general';

export function nombreCuenta(rubro, mesa, cliente) {
  const m = recortar(mesa);
  const c = recortar(cliente);
  if (esRestaurante(rubro)) {
    return [m && etiquetaMesa(m), c].filter(Boolean).join(' - ') || 'Orden';
  }
  return [m, c].filter(Boolean).join(' - ') || 'Venta Guardada';
}

const SEP_DOC = ' - CI/NIT: ';
const SEP_TEL = ' - Tel: ';

// The table, customer, document and phone that a stored name carries.
export function partirNombre(nombre) {
  const texto = String(nombre ?? '');
  let mesa = '';
  let cliente = texto;
  if (texto.startsWith('Mesa ')) {
    const resto = texto.slice(5);
    const guion = resto.indexOf('-');
    mesa = (guion < 0 ? resto : resto.slice(0, guion)).trim();
    cliente = guion < 0 ? '' : resto.slice(guion + 1);
  }
  cliente = cliente.trim();
  let documento = '';
  let telefono = '';
  const iDoc = cliente.indexOf(SEP_DOC);
  if (iDoc >= 0) {
    const datos = cliente.slice(iDoc + SEP_DOC.length);
    cliente = cliente.slice(0, iDoc).trim();
    const iTel = datos.indexOf(SEP_TEL);
    documento = (iTel < 0 ? datos : datos.slice(0, iTel)).trim();
    telefono = iTel < 0 ? '' : datos.slice(iTel + SEP_TEL.length).trim();
  }
  return { mesa, cliente, documento, telefono };
}

// Lines read back from the account: a stored discount becomes an amount.
export const lineasDeCuenta = (lineas) => (Array.isArray(lineas) ? lineas : []).map((l) => (
  num(l.descuento) > 0 ? { ...l, descuento_tipo: 'monto', descuento_valor: num(l.descuento) } : l
));

// The order discount that brings the reopened lines to the stored total.
export function descuentoDeApertura(lineas, total) {
  const neto = (lineas ?? []).reduce((s, l) => s + Math.max(0, num(l.precio_unitario) * num(l.cantidad) - num(l.descuento)), 0);
  const t = num(total);
  if (neto > 0 && t > 0 && neto > t + 0.005) return { tipo: 'monto', valor: redondear2(neto - t) };
  return { tipo: 'porcentaje', valor: 0 };
}

export function edadCuenta(fecha, ahora = Date.now()) {
  const minutos = minutosTranscurridos(fecha, ahora);
  const texto = minutos < 60 ? `${minutos} min` : `${Math.floor(minutos / 60)}h ${minutos % 60}m`;
  return { minutos, texto };
}

export const esDelCanal = (cuenta) => `${cuenta?.nombre_eventual ?? ''} ${cuenta?.mesero_nombre ?? ''}`.toLowerCase().includes('sovantela');

// 'naranja' | 'verde' | 'ambar' | 'rojo'.
export function colorCuenta(cuenta, minutos) {
  if (esDelCanal(cuenta)) return 'naranja';
  if (cuenta?.estado_mesa === 'PAGADA_EN_MESA') return 'verde';
  if (minutos < 30) return 'verde';
  if (minutos < 60) return 'ambar';
  return 'rojo';
}

export const hayLineasSinEnviar = (carrito) => (carrito ?? []).some((l) => !l.impreso_cocina);

// The kitchen button's save and the toast it ends with.
export function guardadoCocina(ordenId, carrito) {
  if (ordenId && !hayLineasSinEnviar(carrito)) return { op: 'GuardarComandaSinImprimir', mensaje: 'Cambios de mesa guardados ✓' };
  return { op: 'GuardarComandaAbierta', mensaje: hayLineasSinEnviar(carrito) ? 'Comanda enviada a Cocina ✓' : 'Mesa actualizada ✓' };
}


// The arguments every save takes, in order.
export function argumentosGuardado(estado, { rubro, sedeId, cajero, total }) {
  return [
    estado.ordenId || '', sedeId || estado.sedeId || '', cajero?.id || 'cajero-1', estado.clienteId || '',
    nombreCuenta(rubro, estado.mesa, estado.clienteNombre), estado.clienteDocumento || '', estado.clienteTelefono || '',
    nombreMesero(estado), lineasConDescuento(estado.carrito), num(total), num(estado.propina),
  ];
}
