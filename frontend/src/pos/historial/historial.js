// What the sales history screen computes from its rows: the type badge,
// the rate of the Bs column, the table's filters, the footer, and the
// receipt a reprint sends.
import { format } from 'date-fns';
import { normalizarBusqueda } from '../../core/busqueda/busqueda.js';
import { numeroVenta } from '../../core/texto/texto.js';
import { formatoBs } from '../../core/texto/bolivares.js';

export const ANULADA = 'Anulada';
export const PAGADA_EN_MESA = 'Pagada en Mesa';
export const VENTA = 'Venta';

export function tipoFila(f) {
  if (f?.estado === 'anulado' || f?.estado_activo === false) return ANULADA;
  if (f?.estado_mesa === 'PAGADA_EN_MESA') return PAGADA_EN_MESA;
  return VENTA;
}

const numero = (v) => Number(v) || 0;

// The row's rate, else the screen's current one, else 1.
export function tasaFila(f, tasaActual) {
  if (numero(f?.tasa_bcv) > 1) return numero(f.tasa_bcv);
  if (numero(tasaActual) > 1) return numero(tasaActual);
  return 1;
}

export const metodosDe = (f) => (Array.isArray(f?.metodos_pago) ? f.metodos_pago : []);

// Each row's searchable texts folded once, so a keystroke only compares.
export function indexarFilas(lista) {
  return (lista ?? []).map((f) => ({
    fila: f,
    ids: [f.id, f.numero_documento, f.numero_orden, f.id_pos].filter((v) => v != null).map(normalizarBusqueda),
    usuario: normalizarBusqueda(f.cajero_nombre),
    cliente: normalizarBusqueda(f.nombre_eventual),
    metodos: normalizarBusqueda(metodosDe(f).join(', ')),
  }));
}

// The shown rows: every non-empty filter must match, ignoring accents and case.
export function filtrarFilas(indice, filtros) {
  const id = normalizarBusqueda(filtros.id);
  const usuario = normalizarBusqueda(filtros.usuario);
  const cliente = normalizarBusqueda(filtros.cliente);
  const metodo = normalizarBusqueda(filtros.metodo);
  if (!id && !usuario && !cliente && !metodo) return indice.map((x) => x.fila);
  return indice
    .filter((x) => (!id || x.ids.some((v) => v.includes(id)))
      && (!usuario || x.usuario.includes(usuario))
      && (!cliente || x.cliente.includes(cliente))
      && (!metodo || x.metodos.includes(metodo)))
    .map((x) => x.fila);
}

// Over the shown rows, voided sales left out.
export function totalesPie(filas) {
  const validas = filas.filter((f) => tipoFila(f) !== ANULADA);
  return {
    documentos: validas.length,
    propinas: validas.reduce((s, f) => s + numero(f.propina), 0),
    total: validas.reduce((s, f) => s + numero(f.total), 0),
  };
}

// Refunding a voided sale would pay it back a second time.
export const reembolsoPermitido = (f) => Boolean(f) && numero(f.total) >= 0 && tipoFila(f) !== ANULADA;

// The stored payments as receipt payments; without any, one payment of the
// whole total per method the row names.
export function pagosReimpresion(guardados, fila) {
  if (guardados?.length) {
    return guardados.map((p) => ({ tipo_pago: p.tipo || p.tipo_pago || '', monto: numero(p.monto) }));
  }
  return metodosDe(fila).map((m) => ({ tipo_pago: m, monto: numero(fila.total) }));
}

export function tasaReimpresion(fila, guardados, tasaActual) {
  if (numero(fila?.tasa_bcv) > 1) return numero(fila.tasa_bcv);
  const conTasa = (guardados ?? []).find((p) => numero(p.tasa_cambio) > 1);
  if (conTasa) return numero(conTasa.tasa_cambio);
  if (numero(tasaActual) > 1) return numero(tasaActual);
  return 1;
}

// The arguments of ImprimirRecibo, in its order.
export function argumentosRecibo(fila, lineas, pagos, tasa, cajero) {
  return [
    fila.numero_documento || fila.id,
    fila.nombre_eventual || fila.cliente_nombre || 'Venta Rapida',
    fila.cliente_cedula || '',
    fila.cliente_telefono || '',
    fila.mesero_nombre || '',
    fila.cajero_nombre || cajero?.nombre || 'Cajero',
    lineas,
    numero(fila.total),
    tasa,
    numero(fila.propina),
    pagos,
  ];
}

// The first non-empty list of `leer(id)` then `leer(id_pos)`.
async function primeraLista(leer, fila) {
  const porId = (await leer(fila.id)) ?? [];
  if (porId.length || !fila.id_pos) return porId;
  return (await leer(fila.id_pos)) ?? [];
}

// A sale's lines: the open accounts' reader when the back end has it, then
// the history's own (local, then cloud) unless `conNube` is false.
export async function cargarLineas(ops, fila, { conNube = true } = {}) {
  let lineas = [];
  if (ops.ofrece('ObtenerDetallesPedido')) {
    lineas = await primeraLista((id) => ops.llamar('ObtenerDetallesPedido', id), fila);
  }
  if (!lineas.length && conNube) lineas = await primeraLista((id) => ops.ObtenerDetallesNube(id), fila);
  return lineas;
}

export async function cargarPagos(ops, fila) {
  if (!ops.ofrece('ObtenerPagosPedido')) return [];
  return primeraLista((id) => ops.llamar('ObtenerPagosPedido', id), fila);
}

export const textoFecha = (d) => format(d, 'yyyy-MM-dd');

// From the first of this month to today, by the machine's calendar.
export function rangoMesActual(hoy = new Date()) {
  return [textoFecha(new Date(hoy.getFullYear(), hoy.getMonth(), 1)), textoFecha(hoy)];
}

// A dollar amount as the screen writes every figure, like its bolívars: "1.088,88".
export const dosDecimales = (n) => formatoBs(numero(n));
export const idCorto = numeroVenta;
