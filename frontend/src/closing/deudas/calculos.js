// The receivables screen's derived values, computed during render.
import { formatoBs } from '../../core/texto/bolivares.js';
import { coincideBusqueda } from '../../core/busqueda/busqueda.js';
import { numeroVenta, recortar } from '../../core/texto/texto.js';

export const METODOS_BASE = ['Efectivo USD', 'Efectivo Bs', 'Pago Móvil', 'Punto de Venta', 'Zelle'];
const SIN_COBRO = new Set(['crédito', 'credito', 'cortesía', 'cortesia']);

export function tasaDe(ajustes) {
  const t = (Number(ajustes?.tasa_bcv_nube) || 0) + (Number(ajustes?.puntos_ajuste) || 0);
  return t > 0 ? t : 1;
}

// The branch's methods without credit or courtesy; the built-in ones when none remain.
export function metodosCobro(lista) {
  const quedan = Array.isArray(lista) ? lista.filter((m) => !SIN_COBRO.has(String(m).toLowerCase())) : [];
  return quedan.length > 0 ? quedan : METODOS_BASE;
}

export function leerMonto(texto) {
  const n = Number.parseFloat(String(texto ?? '').replace(',', '.'));
  return Number.isFinite(n) && n > 0 ? n : 0;
}

// Amounts shown as the counter writes them ("1.088,88"); a field holds the
// plain figure `leerMonto` reads back.
export const dos = (n) => formatoBs(Number(n) || 0);
export const enCampo = (n) => (Number(n) || 0).toFixed(2);

export function redondear2(n) {
  return Math.sign(n) * Math.round(Math.abs(n) * 100) / 100;
}

// Dollars and bolívares typed, applied, change and what remains of `saldo`.
export function montosDialogo({ texto, moneda, tasa, saldo }) {
  const tecleado = leerMonto(texto);
  const usd = moneda === 'Bs' ? (tasa > 0 ? tecleado / tasa : 0) : tecleado;
  const bs = moneda === 'Bs' ? tecleado : usd * tasa;
  const aplicado = Math.min(usd, saldo);
  const vuelto = usd > saldo ? usd - saldo : 0;
  const resta = Math.max(0, saldo - aplicado);
  return { usd, bs, aplicado, vuelto, resta };
}

export function filtrarDeudores(deudores, busqueda) {
  return deudores.filter((d) =>
    ['nombre_cliente', 'rif_cedula', 'telefono'].some((k) => coincideBusqueda(d[k], busqueda)));
}

export function filtrarDeudas(deudas, filtro) {
  return deudas.filter((d) =>
    ['numero_documento', 'numero_orden', 'nombre_eventual'].some((k) => coincideBusqueda(d[k], filtro))
    || (Array.isArray(d.productos_detalle) && d.productos_detalle.some((p) => coincideBusqueda(p?.producto, filtro))));
}

export function totalesSede(deudores) {
  return deudores.reduce((t, d) => ({
    monto: t.monto + (Number(d.monto_adeudado) || 0),
    facturas: t.facturas + (Number(d.total_facturas) || 0),
  }), { monto: 0, facturas: 0 });
}

// A debt's document: its number, else its order's; a till's sale, whose
// number is the start of its id, reads as its receipt prints it.
export function documentoDe(deuda) {
  const doc = recortar(deuda.numero_documento);
  const pedido = recortar(deuda.pedido_id);
  if (doc && !pedido.toLowerCase().startsWith(doc.toLowerCase())) return doc;
  return pedido ? numeroVenta(pedido) : doc || 'S/N';
}
