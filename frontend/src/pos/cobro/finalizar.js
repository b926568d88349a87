// Finishing the sale from the checkout: the label, the payments sent, the
// checks before sending and the arguments of `FinalizarVenta` in order.
import { etiquetaMesa, recortar } from '../../core/texto/texto.js';
import { faltaMetodo } from './lineas.js';
import { numero, tasaDeLineas } from './importes.js';

export const AVISO_METODO = 'Por favor, asigna el método de pago antes de continuar.';
export const AVISO_CREDITO = 'Para dejar un saldo deudor (Crédito), debes asignar un Nombre de Cliente.';

export function etiquetaVenta({ mesa, clienteNombre }, restaurante) {
  const nombre = recortar(clienteNombre);
  const partes = restaurante ? [mesa ? etiquetaMesa(mesa) : '', nombre] : [mesa ?? '', nombre];
  const texto = partes.filter((p) => p !== '').join(' - ');
  return texto || (restaurante ? 'Orden' : 'Venta Guardada');
}

export const pagosDeLineas = (lineas) => lineas.filter((l) => numero(l.usd) > 0).map((l) => ({
  tipo_pago: l.metodo,
  monto: numero(l.usd),
  referencia: l.referencia,
  cuenta_receptora_alias: l.cuenta,
  comprobante_url: l.comprobante,
  verificado: l.verificado,
  es_monto_manual: l.manual,
}));

// The system's credit test: upper-case accents fold too ("CRÉDITO").
export const esMetodoCredito = (nombre) => {
  const t = String(nombre ?? '').toLowerCase();
  return t.includes('credit') || t.includes('crédit') || t.includes('fiado');
};

// A debt is left by the pending credit, and also by a payment on a credit
// method (the "Crédito" button's line covers the whole amount).
export const dejaDeuda = (pagos, hayCredito) => hayCredito || pagos.some((p) => p.monto > 0 && esMetodoCredito(p.tipo_pago));

// What stops the sale before it is sent: 'metodo', 'credito' or null.
export function motivoParaNoEnviar(lineas, estado, hayCredito) {
  if (lineas.some(faltaMetodo)) return 'metodo';
  if (dejaDeuda(pagosDeLineas(lineas), hayCredito) && !recortar(estado.clienteNombre) && !estado.clienteId) return 'credito';
  return null;
}

// The name typed or brought by an open account, else the one picked from the list.
export const nombreMesero = (estado) => String(estado.mesero ?? '').trim() || (estado.meseros?.find((m) => m.id === estado.meseroId)?.nombre ?? '');

// {argumentos, recibo}: the call's arguments and the data kept for the
// receipt of the post-sale dialog.
export function prepararVenta({ estado, lineasVenta, totales, tasa, propina, lineas, recibido, cajero, restaurante }) {
  const etiqueta = etiquetaVenta(estado, restaurante);
  const pagos = pagosDeLineas(lineas);
  const documento = recortar(estado.clienteDocumento);
  const telefono = recortar(estado.clienteTelefono);
  const mesero = nombreMesero(estado);
  const argumentos = [
    estado.ordenId ?? '', estado.sedeId, cajero?.id ?? '', estado.clienteId ?? '', etiqueta, documento, telefono, mesero,
    lineasVenta, pagos, totales.total, recibido, tasaDeLineas(tasa), totales.descuentos, propina,
  ];
  const recibo = {
    ordenId: estado.ordenId ?? '', etiqueta, documento, telefono, mesero, cajero: cajero?.nombre || 'Cajero',
    lineas: lineasVenta, total: totales.total, tasa, propina,
    pagos: pagos.map((p) => ({ tipo_pago: p.tipo_pago, metodo: p.tipo_pago, monto: p.monto, moneda: 'USD' })),
  };
  return { argumentos, recibo, pagos };
}

export const abreCajon = (pagos) => pagos.some((p) => String(p.tipo_pago).toLowerCase().includes('efectivo'));

// The arguments of ImprimirRecibo, in its order.
export const argumentosRecibo = (r) => [r.ordenId, r.etiqueta, r.documento, r.telefono, r.mesero, r.cajero, r.lineas, r.total, r.tasa, r.propina, r.pagos];
