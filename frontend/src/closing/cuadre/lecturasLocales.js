// What this till's back end says of a date: the expected amount per method,
// the customer payments behind them and the date's closing in GENERAL mode.
// Older back ends lack the dated operations: the undated ones stand in.
import { ofrece } from '../../core/puente/puente.js';
import { esCortesia, numero, textoDe } from './figuras.js';

export async function leerEsperadosLocales(puente, fecha) {
  let r;
  if (ofrece('ObtenerCierreMulticuentaPorFecha')) r = await puente.ObtenerCierreMulticuentaPorFecha(fecha);
  else if (ofrece('ObtenerCierreMulticuenta')) r = await puente.ObtenerCierreMulticuenta();
  else r = await puente.ObtenerResumenVentasCierre();
  const esperados = {};
  if (r && typeof r === 'object' && !Array.isArray(r)) {
    for (const [k, v] of Object.entries(r)) if (!esCortesia(k)) esperados[k] = numero(v);
  }
  return esperados;
}

export function clienteDeEntrada(e, metodo, posicion) {
  const alias = textoDe(e?.cuentaReceptoraAlias) || textoDe(e?.banco);
  const propio = textoDe(e?.pagoId);
  const pagoId = propio || `${textoDe(e?.numeroDocumento) || metodo}_${posicion}`;
  return {
    pagoId,
    cliente: textoDe(e?.cliente),
    ventaMonto: numero(e?.ventaMonto),
    numeroDocumento: textoDe(e?.numeroDocumento),
    facturaId: textoDe(e?.facturaId),
    referencia: textoDe(e?.referencia),
    cuentaReceptoraAlias: alias,
    banco: alias,
    comprobanteUrl: textoDe(e?.comprobanteUrl),
    verificado: e?.verificado === true,
    esMontoManual: e?.esMontoManual === true || pagoId.startsWith('man_'),
  };
}

// A failure leaves the map empty.
export async function leerClientesLocales(puente, fecha) {
  try {
    const r = ofrece('ObtenerClientesTurnoPorFecha')
      ? await puente.ObtenerClientesTurnoPorFecha(fecha)
      : await puente.ObtenerClientesTurno();
    const clientes = {};
    if (!r || typeof r !== 'object' || Array.isArray(r)) return clientes;
    for (const [metodo, lista] of Object.entries(r)) {
      if (esCortesia(metodo) || !Array.isArray(lista)) continue;
      clientes[metodo] = lista.map((e, i) => clienteDeEntrada(e, metodo, i));
    }
    return clientes;
  } catch {
    return {};
  }
}

// A closing's stamp as the back end keeps it (UTC, "YYYY-MM-DD hh:mm:ss",
// or with an offset) as an instant; null when it does not read.
export function instanteCierre(v) {
  const t = textoDe(v).trim();
  if (!t) return null;
  const conZona = /(Z|[+-]\d\d:?\d\d)$/.test(t);
  const ms = Date.parse(conZona ? t.replace(' ', 'T') : `${t.replace(' ', 'T')}Z`);
  return Number.isFinite(ms) ? new Date(ms) : null;
}

// What a saved count's record says it subtracted as the branch's expenses;
// 0 when it does not say (a closing brought from the branch).
function gastosDeCuadre(h) {
  try {
    const doc = JSON.parse(textoDe(h?.desglose_json) || '{}');
    return numero(doc?.sistema_gastos_operativos);
  } catch {
    return 0;
  }
}

// The date's saved counts, this till's or brought from the branch's: when
// the last was saved (`ultimo`, a Date, or null when none), since what came
// in before it is already counted, and the expenses they already took
// (`gastos`). Null and 0 on failure.
export async function cuadresDeFecha(puente, fecha) {
  try {
    const lista = await puente.ObtenerHistorialCierresTurno();
    let ultimo = null;
    let gastos = 0;
    for (const h of Array.isArray(lista) ? lista : []) {
      if (textoDe(h?.fecha_cierre) !== fecha) continue;
      const t = instanteCierre(h?.created_at);
      if (t && (!ultimo || t > ultimo)) ultimo = t;
      gastos += gastosDeCuadre(h);
    }
    return { ultimo, gastos };
  } catch {
    return { ultimo: null, gastos: 0 };
  }
}

// The first closing stored for the date; none on failure.
export async function cierreLocalDeFecha(puente, fecha) {
  try {
    const lista = await puente.ObtenerHistorialCierresTurno();
    const c = Array.isArray(lista) ? lista.find((h) => textoDe(h?.fecha_cierre) === fecha) : undefined;
    return c ? { id: textoDe(c.id) || 'local', turno: textoDe(c.turno) || 'Cierre General' } : null;
  } catch {
    return null;
  }
}
