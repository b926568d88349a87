// What the branch's cloud adds to the count for a date: other tills' sales,
// today's payments on older invoices, the branch's expenses, the company's
// rate, zone and methods, and (at loading) the currencies past closings
// counted in. Every value reaches the query through the client's filter
// builders, which escape it.
import { rangoTurnoZona } from '../../core/fechas/zonaEmpresa.js';
import { METODOS_BASE, canonMetodo, metodosDeSede, mismoMetodo } from './metodosArqueo.js';
import { esCortesia, numero, textoDe } from './figuras.js';

export const TEXTO_FALLO_NUBE = 'Error sincronizando clientes desde Supabase en POS';

export const sedeReal = (sede) => typeof sede === 'string' && sede !== '' && sede !== 'local';

export const enLinea = () => globalThis.navigator?.onLine !== false;

const COLUMNAS_PAGO = 'id, id_pos, tipo_pago, monto, tasa_cambio, referencia, cuenta_receptora_alias, comprobante_url, verificado';

const lista = (v) => (Array.isArray(v) ? v : []);
// An embedded row may come as an object or as a list of one.
const unico = (v) => {
  const u = Array.isArray(v) ? v[0] : v;
  return u != null && typeof u === 'object' ? u : null;
};
// A method that is not a text is no method.
const nombreMetodo = (v) => (typeof v === 'string' ? v.trim() : '');
const esObjeto = (v) => v != null && typeof v === 'object' && !Array.isArray(v);

// A read that fails leaves its share empty; `estricta` makes its failure
// the whole read's.
async function filas(consulta, estricta = false) {
  const { data, error } = await consulta;
  if (error) {
    if (estricta) throw new Error(error.message || String(error));
    return [];
  }
  return lista(data);
}

const claves = new Map();
const claveBase = (metodo) => {
  let k = claves.get(metodo);
  if (k === undefined) {
    if (claves.size >= 1000) claves.clear();
    k = METODOS_BASE.find((b) => mismoMetodo(b.id, metodo))?.id ?? metodo;
    claves.set(metodo, k);
  }
  return k;
};

function nombreCliente(factura) {
  return (textoDe(unico(factura?.clientes)?.nombre) || textoDe(factura?.cliente_nombre) || 'Cliente General').trim();
}

function clienteDePago(p, extra) {
  const alias = textoDe(p?.cuenta_receptora_alias);
  return {
    referencia: textoDe(p?.referencia),
    cuentaReceptoraAlias: alias,
    banco: alias,
    comprobanteUrl: textoDe(p?.comprobante_url),
    verificado: p?.verificado === true,
    esMontoManual: false,
    ...extra,
  };
}

class Acumulado {
  esperados = {};
  clientes = {};
  vistos = new Set();
  sumar(clave, monto) { this.esperados[clave] = (this.esperados[clave] ?? 0) + monto; }
  cliente(clave, c) { (this.clientes[clave] ??= []).push(c); }
  ver(...ids) { for (const id of ids) if (id) this.vistos.add(id); }
  visto(...ids) { return ids.some((id) => id && this.vistos.has(id)); }
}

export function sumarFacturas(facturas, a = new Acumulado()) {
  for (const f of lista(facturas)) {
    if (!esObjeto(f) || f.es_cortesia === true || esCortesia(nombreMetodo(f.metodo_pago))) continue;
    const id = textoDe(f.id);
    const cliente = nombreCliente(f);
    const total = numero(f.total);
    const reembolso = total < 0;
    const saldo = reembolso ? 0 : numero(f.saldo_pendiente);
    const documento = textoDe(f.id_pos) || id;
    const base = { cliente, numeroDocumento: documento, facturaId: id };
    if (saldo > 0.005) {
      a.sumar('Crédito', saldo);
      a.cliente('Crédito', clienteDePago(null, { ...base, pagoId: `${id}_credito_saldo`, ventaMonto: saldo }));
    }
    const pagos = lista(f.ventas_pagos);
    pagos.forEach((p, i) => {
      if (!esObjeto(p)) return;
      a.ver(textoDe(p.id), textoDe(p.id_pos));
      const metodo = nombreMetodo(p.tipo_pago) || 'Otros';
      const canon = canonMetodo(metodo);
      if (canon === 'cortesia' || (canon === 'credito' && saldo > 0.005)) return;
      const clave = claveBase(metodo);
      const monto = numero(p.monto);
      if (Math.abs(monto) < 0.001 && !reembolso) return;
      const importe = reembolso ? -Math.abs(monto || total) : monto;
      a.sumar(clave, importe);
      if (!reembolso && importe > 0.001) {
        const pagoId = textoDe(p.id_pos) || textoDe(p.id) || `${id}_${clave}_${i}`;
        a.cliente(clave, clienteDePago(p, { ...base, pagoId, ventaMonto: importe }));
      }
    });
    if (reembolso && pagos.length === 0 && total < -0.001) a.sumar(claveBase(nombreMetodo(f.metodo_pago) || 'Otros'), total);
  }
  return a;
}

// Payments made in the window on invoices of earlier days (debt payments).
export function sumarAbonos(pagos, a = new Acumulado()) {
  lista(pagos).forEach((p, i) => {
    if (!esObjeto(p) || a.visto(textoDe(p.id), textoDe(p.id_pos))) return;
    const f = unico(p.ventas_facturas) ?? {};
    if (f.es_cortesia === true) return;
    const metodo = nombreMetodo(p.tipo_pago) || 'Otros';
    const canon = canonMetodo(metodo);
    const monto = numero(p.monto);
    if (canon === 'cortesia' || canon === 'credito' || monto <= 0.001) return;
    const clave = claveBase(metodo);
    a.sumar(clave, monto);
    const pagoId = textoDe(p.id_pos) || textoDe(p.id) || `abono_${textoDe(f.id)}_${i}`;
    a.cliente(clave, clienteDePago(p, {
      pagoId, cliente: `${nombreCliente(f)} (Abono)`, ventaMonto: monto,
      numeroDocumento: textoDe(f.id_pos) || textoDe(f.id), facturaId: textoDe(f.id),
    }));
  });
  return a;
}

export function sumarGastos(gastos, tasa) {
  let suma = 0;
  for (const g of lista(gastos)) {
    const usd = numero(g?.monto_usd);
    const bs = numero(g?.monto_bs);
    if (usd > 0) suma += usd;
    else if (bs > 0 && tasa > 0) suma += bs / tasa;
  }
  return suma;
}

// The first currency seen per method wins, under its plain name and canon.
export function monedasHistoricas(transacciones) {
  const r = {};
  for (const t of lista(transacciones)) {
    const metodo = textoDe(t?.metodo).trim();
    const moneda = textoDe(t?.moneda).trim();
    if (!metodo || !moneda) continue;
    for (const k of [metodo.toLowerCase(), canonMetodo(metodo)]) if (k && !(k in r)) r[k] = moneda;
  }
  return r;
}

// What the branch row and its company set; the defaults stand otherwise.
export function ajustesDeSede(fila, sede, d) {
  const r = { tasa: d.tasa, zona: d.zona, modo: d.modo, autoValidados: d.autoValidados, metodosSede: [] };
  if (!esObjeto(fila)) return r;
  const modo = textoDe(fila.modo_cierre);
  if (modo) r.modo = modo.toUpperCase() === 'GENERAL' ? 'GENERAL' : 'TURNOS';
  const empresa = unico(fila.empresas);
  if (!empresa) return r;
  if (textoDe(empresa.zona_horaria).trim()) r.zona = textoDe(empresa.zona_horaria).trim();
  const catalogo = esObjeto(empresa.catalogo_config) ? empresa.catalogo_config : {};
  if (Array.isArray(catalogo.metodos_autovalidar)) r.autoValidados = catalogo.metodos_autovalidar.filter((n) => typeof n === 'string');
  if (textoDe(empresa.tipo_tasa).toUpperCase() === 'MANUAL' && numero(empresa.tasa_manual) > 0) r.tasa = numero(empresa.tasa_manual);
  r.metodosSede = metodosDeSede(empresa.metodos_pago, catalogo, sede);
  return r;
}

// The window's start, or the last saved count's instant when later: a count
// expects what came in since the last one, from the cloud as from the till.
// The instant keeps the window's offset, so the cloud compares like with like.
export function inicioVentana(inicio, ultimoCuadre) {
  if (!(ultimoCuadre instanceof Date) || Number.isNaN(ultimoCuadre.getTime())) return inicio;
  const t = Date.parse(inicio);
  if (!Number.isFinite(t) || ultimoCuadre.getTime() <= t) return inicio;
  const m = /([+-])(\d\d):(\d\d)$/.exec(inicio);
  const minutos = m ? (m[1] === '-' ? -1 : 1) * (Number(m[2]) * 60 + Number(m[3])) : 0;
  const local = new Date(ultimoCuadre.getTime() + minutos * 60000).toISOString().slice(0, 19);
  return `${local}${m ? m[0] : 'Z'}`;
}

// `historicas`: also the currencies of past closings (at loading only).
// `ultimoCuadre`: when the date's last count was saved (a Date), if any;
// `gastosContados`: the date's expenses its saved counts already took.
// Throws when the branch itself cannot be read; the caller goes on locally.
export async function leerNube(cliente, {
  sede, fecha, tasa = 1, zona, modo = 'TURNOS', autoValidados = [], historicas = false, ultimoCuadre = null,
  gastosContados = 0,
}) {
  // The day's reads start with the zone given; the company's zone, when it
  // differs, reads them again.
  const delDia = (z) => {
    const rango = rangoTurnoZona(fecha, z);
    const desde = inicioVentana(rango.startShiftIso, ultimoCuadre);
    const hasta = rango.endShiftIso;
    return Promise.all([
      filas(cliente.from('ventas_facturas')
        .select(`id, id_pos, total, saldo_pendiente, es_cortesia, metodo_pago, cliente_nombre, clientes(nombre), ventas_pagos(${COLUMNAS_PAGO})`)
        .eq('sede_id', sede).is('cierre_caja_id', null).eq('estado_activo', true)
        .gte('fecha_venta', desde).lte('fecha_venta', hasta).order('fecha_venta', { ascending: true })),
      filas(cliente.from('ventas_pagos')
        .select(`${COLUMNAS_PAGO}, ventas_facturas!inner(id, id_pos, sede_id, estado_activo, es_cortesia, cliente_nombre, clientes(nombre))`)
        .eq('ventas_facturas.sede_id', sede).eq('ventas_facturas.estado_activo', true)
        .is('cierre_caja_id', null).gte('fecha_pago', desde).lte('fecha_pago', hasta)),
      filas(cliente.from('gastos_sede').select('monto_usd, monto_bs').eq('sede_id', sede).eq('fecha', fecha).is('cierre_caja_id', null)),
    ]);
  };
  const zonaDada = zona;
  const lecturaSede = filas(cliente.from('sedes')
    .select('empresa_id, modo_cierre, empresas(metodos_pago, catalogo_config, tipo_tasa, tasa_manual, zona_horaria)')
    .eq('id', sede).limit(1), true);
  const lecturaMonedas = historicas
    ? filas(cliente.from('cierres_transacciones')
      .select('metodo, moneda, cierres_caja!inner(sede_id)').eq('cierres_caja.sede_id', sede).limit(200))
    : null;
  const lecturaDia = delDia(zonaDada);
  // The day's reads must not be left unhandled when the branch read fails.
  lecturaDia.catch(() => {});
  if (lecturaMonedas) lecturaMonedas.catch(() => {});
  const s = ajustesDeSede((await lecturaSede)[0], sede, { tasa, zona, modo, autoValidados });

  let cierreExistente;
  const lecturaCierre = s.modo === 'GENERAL'
    ? filas(cliente.from('cierres_caja').select('id, turno').eq('sede_id', sede).eq('fecha_cierre', fecha).limit(1))
    : null;
  const [facturas, abonos, gastos] = await (s.zona === zonaDada ? lecturaDia : delDia(s.zona));
  const monedas = lecturaMonedas ? monedasHistoricas(await lecturaMonedas) : null;
  if (lecturaCierre) {
    const c = (await lecturaCierre)[0];
    cierreExistente = c ? { id: textoDe(c.id) || 'local', turno: textoDe(c.turno) || 'Cierre General' } : undefined;
  }
  const a = sumarAbonos(abonos, sumarFacturas(facturas));
  return {
    esperados: a.esperados,
    clientes: a.clientes,
    // An expense has a date, no time: the date's first count takes it.
    gastos: Math.max(0, Math.round((sumarGastos(gastos, s.tasa) - gastosContados) * 100) / 100),
    tasa: s.tasa,
    zona: s.zona,
    modo: s.modo,
    autoValidados: s.autoValidados,
    metodosSede: s.metodosSede,
    monedas,
    cierreExistente,
  };
}
