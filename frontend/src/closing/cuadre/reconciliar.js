// Keeps the count's rows in step with the day's customer payments: each row
// tied to a payment is corrected, moved with its sale or dropped when the sale
// is gone, and each payment without a row gets one. What the cashier typed is
// never thrown away, and what the cashier removed is not brought back. When
// nothing changes the very same array comes back, so a refresh that changes
// nothing repaints nothing.
//
// Rows dropped here leave the list (they were derived from sales, not typed);
// the cashier's own removals are the tombstones.
import {
  BANCO_CASHEA, BANCO_CREDITO, CLIENTE_EFECTIVO, CLIENTE_LOTE, CLIENTE_VENTAS, REF_AUTO, REF_CASHEA, REF_CREDITO,
  bajo, bancoYReferencia, campoVacio, enModoLote, entradasDeMetodo, esAutoValidado, esperadoDe, filaCliente, filaDeLote,
  filaVentasTurno, montoVacio, numeroMonto, texto, tieneVenta, tipoPorCanon, viva,
} from './filas.js';

const CANON_DE_LOTE = new Set(['punto', 'efectivousd', 'efectivobs']);

// Step 1: every payment of the day, filed by document, invoice and name.
function indexar(clientes, metodos, kit) {
  const porClave = new Map();
  const archivar = (clave, e) => {
    if (!porClave.has(clave)) porClave.set(clave, []);
    porClave.get(clave).push(e);
  };
  for (const [clave, lista] of Object.entries(clientes ?? {})) {
    if (!Array.isArray(lista)) continue;
    const canon = kit.canonMetodo(clave);
    const listado = metodos.find((m) => kit.canonMetodo(m.id) === canon);
    lista.forEach((v, k) => {
      if (!v || typeof v !== 'object') return;
      const factura = texto(v.facturaId).trim();
      const doc = (texto(v.numeroDocumento) || texto(v.facturaId)).trim();
      const nombre = bajo(v.cliente);
      const e = {
        v, canon, metodo: listado?.id ?? clave, listado, doc, factura,
        unica: texto(v.pagoId) || `${canon}::${factura || doc || nombre}::${k}`,
      };
      if (doc) {
        archivar(`${canon}::${doc}`, e);
        archivar(doc, e);
      }
      if (factura && factura !== doc) {
        archivar(`${canon}::${factura}`, e);
        archivar(factura, e);
      }
      if (nombre) archivar(`${canon}::${nombre}`, e);
    });
  }
  return porClave;
}

// `conservarSinVenta`: the day's sales are not all known yet (the cloud's
// share has not answered), so a row whose sale is not among them stays.
export function reconciliarClientes(
  filas, clientes, metodos, autovalidados, esperados, tasa, kit, ahora = Date.now(), { conservarSinVenta = false } = {},
) {
  const lista = Array.isArray(metodos) ? metodos : [];
  const indice = indexar(clientes, lista, kit);
  const usadas = new Set();
  const auto = (nombre) => esAutoValidado(nombre, autovalidados, kit);
  const listadoDe = (nombre) => lista.find((m) => m.id === nombre) ?? lista.find((m) => kit.mismoMetodo(m.id, nombre));
  // Asked for every row: answered once per method text.
  const loteDe = new Map();
  const porLote = (nombre) => {
    let r = loteDe.get(nombre);
    if (r === undefined) {
      const m = listadoDe(nombre);
      r = m ? enModoLote(m, kit) : kit.esMetodoLote(nombre) || kit.esMetodoEfectivo(nombre);
      loteDe.set(nombre, r);
    }
    return r;
  };
  const enMoneda = (usd, moneda) => kit.montoEnMoneda(usd, moneda, tasa);
  let cambio = false;

  // Step 2: each live row with a customer.
  const resultado = [];
  for (const fila of filas) {
    const cliente = texto(fila.cliente).trim();
    if (!viva(fila) || cliente === '' || cliente === CLIENTE_EFECTIVO || cliente === CLIENTE_LOTE || porLote(fila.metodo)) {
      resultado.push(fila);
      continue;
    }
    if (cliente === CLIENTE_VENTAS) {
      const esperado = esperadoDe(esperados, fila.metodo, kit);
      if (entradasDeMetodo(clientes, fila.metodo, kit).length > 0 || esperado <= 0) {
        cambio = true;
        continue;
      }
      const monto = enMoneda(esperado, fila.moneda);
      if (auto(fila.metodo) && (fila.monto !== monto || fila.ventaCliente !== esperado)) {
        cambio = true;
        resultado.push({ ...fila, monto, ventaCliente: esperado, updated_at: ahora });
      } else {
        resultado.push(fila);
      }
      continue;
    }
    const corregida = corregir(fila);
    if (corregida === null) {
      cambio = true;
    } else {
      if (corregida !== fila) cambio = true;
      resultado.push(corregida);
    }
  }

  function corregir(fila) {
    const canon = kit.canonMetodo(fila.metodo);
    const doc = texto(fila.numeroDocumento) || texto(fila.facturaId);
    const claves = [
      texto(fila.facturaId) && `${canon}::${texto(fila.facturaId).trim()}`,
      doc && `${canon}::${doc.trim()}`,
      bajo(fila.cliente) && `${canon}::${bajo(fila.cliente)}`,
    ].filter(Boolean);
    const primera = claves.map((c) => indice.get(c)).find(Boolean);
    const candidatos = (primera ?? []).filter((e) => !usadas.has(e.unica));
    if (candidatos.length > 0) {
      const ref = texto(fila.referencia).trim();
      const elegida = candidatos.find((e) => texto(fila.pagoId) !== '' && texto(e.v.pagoId) === fila.pagoId)
        ?? (kit.esReferenciaReal(ref) ? candidatos.find((e) => texto(e.v.referencia).trim() === ref) : undefined)
        ?? (tieneVenta(fila) ? candidatos.find((e) => Math.abs((e.v.ventaMonto ?? 0) - fila.ventaCliente) <= 0.01) : undefined)
        ?? candidatos[0];
      usadas.add(elegida.unica);
      return corregirCon(fila, elegida);
    }
    const movida = moverConSuVenta(fila, canon, doc);
    if (movida !== undefined) return movida;
    // A row of a sale the day no longer shows: dropped unless the cashier
    // declared something of their own in it.
    if (conservarSinVenta || !(texto(fila.facturaId) || texto(fila.numeroDocumento) || tieneVenta(fila))) return fila;
    const a = numeroMonto(fila.monto);
    const usd = fila.moneda === 'VES' ? a / (tasa > 0 ? tasa : 1) : a;
    const v = tieneVenta(fila) ? fila.ventaCliente : 0;
    const real = kit.esReferenciaReal(fila.referencia);
    if (montoVacio(fila.monto) || (v > 0 && Math.abs(usd - v) <= 0.05) || (v > 0 && Math.abs(a - v) <= 0.05 && !real)) return null;
    return fila;
  }

  function corregirCon(fila, e) {
    const v = e.v;
    const c = {};
    const venta = typeof v.ventaMonto === 'number' ? v.ventaMonto : 0;
    const metodoAuto = auto(e.metodo);
    const tipo = tipoPorCanon(e.metodo, kit);
    if (texto(v.pagoId) !== '' && v.pagoId !== fila.pagoId) c.pagoId = texto(v.pagoId);
    if (fila.metodo !== e.metodo && kit.mismoMetodo(fila.metodo, e.metodo)) c.metodo = e.metodo;
    let monto = fila.monto;
    if (fila.ventaCliente !== venta) {
      c.ventaCliente = venta;
      if (metodoAuto && Math.abs(venta) > 0.001) monto = enMoneda(venta, fila.moneda);
    }
    // An amount typed in dollars into a bolivar row.
    if (fila.moneda === 'VES' && tasa > 1 && venta > 0 && texto(monto).trim() !== ''
      && Math.abs(numeroMonto(monto) - venta) <= 0.01 && !kit.esReferenciaReal(fila.referencia)) {
      monto = metodoAuto ? enMoneda(venta, 'VES') : '';
    }
    if (metodoAuto && montoVacio(monto) && Math.abs(venta) > 0.001) monto = enMoneda(venta, fila.moneda);
    if (monto !== fila.monto) c.monto = monto;
    if (texto(fila.numeroDocumento) === '' && texto(v.numeroDocumento) !== '') c.numeroDocumento = texto(v.numeroDocumento);
    if (texto(fila.facturaId) === '' && texto(v.facturaId) !== '') c.facturaId = texto(v.facturaId);
    if (campoVacio(fila.banco)) {
      const alias = texto(v.cuentaReceptoraAlias);
      const banco = alias || texto(v.banco) || (tipo.credito ? BANCO_CREDITO : tipo.cashea ? BANCO_CASHEA : metodoAuto ? e.metodo : '');
      if (banco !== '' && banco !== fila.banco) c.banco = banco;
      if (alias !== '' && alias !== fila.cuentaReceptoraAlias) c.cuentaReceptoraAlias = alias;
    }
    if (campoVacio(fila.referencia)) {
      const ref = texto(v.referencia) || (tipo.credito ? REF_CREDITO : tipo.cashea ? REF_CASHEA : metodoAuto ? REF_AUTO : '');
      if (ref !== '' && ref !== fila.referencia) c.referencia = ref;
    }
    return Object.keys(c).length === 0 ? fila : { ...fila, ...c, updated_at: ahora };
  }

  // A sale paid with another method since: the row follows it, unless that
  // method is counted by batch or drawer. Undefined when it did not move.
  function moverConSuVenta(fila, canon, doc) {
    const clave = (texto(fila.facturaId) || doc).trim();
    const archivadas = clave ? indice.get(clave) ?? [] : [];
    const distintas = [...new Map(archivadas.map((e) => [e.unica, e])).values()];
    if (distintas.length !== 1) return undefined;
    const e = distintas[0];
    if (usadas.has(e.unica) || e.canon === canon) return undefined;
    usadas.add(e.unica);
    if (e.listado ? enModoLote(e.listado, kit) : CANON_DE_LOTE.has(e.canon)) return null;
    const moneda = e.listado ? (e.listado.defaultMoneda === 'USD' ? 'USD' : 'VES') : kit.monedaMetodo(e.metodo);
    const venta = typeof e.v.ventaMonto === 'number' ? e.v.ventaMonto : 0;
    const metodoAuto = auto(e.metodo);
    return {
      ...fila,
      pagoId: texto(e.v.pagoId) || fila.pagoId,
      metodo: e.metodo,
      moneda,
      ventaCliente: venta,
      monto: metodoAuto ? enMoneda(venta, moneda) : '',
      ...bancoYReferencia(e.v, { id: e.metodo }, { tipo: tipoPorCanon(e.metodo, kit), auto: metodoAuto }),
      numeroDocumento: texto(e.v.numeroDocumento) || texto(fila.numeroDocumento),
      facturaId: texto(e.v.facturaId) || texto(fila.facturaId),
      updated_at: ahora,
    };
  }

  // Step 3: each listed method. New rows draw their ids against a set kept
  // here, not one rebuilt from every row for each of them.
  const ids = new Set(resultado.map((f) => f.id));
  const anadir = (f) => {
    resultado.push(f);
    ids.add(f.id);
    cambio = true;
  };
  for (const m of lista) {
    const vistos = new Map();
    const delMetodo = (f) => {
      let r = vistos.get(f.metodo);
      if (r === undefined) {
        r = kit.mismoMetodo(f.metodo, m.id);
        vistos.set(f.metodo, r);
      }
      return r;
    };
    const vivas = resultado.filter((f) => viva(f) && delMetodo(f));
    if (enModoLote(m, kit)) {
      if (vivas.length === 0) anadir(filaDeLote(ids, m, kit, ahora));
      continue;
    }
    const entradas = entradasDeMetodo(clientes, m.id, kit).filter((v) => v && typeof v === 'object');
    const ctx = { kit, tasa, ahora, tipo: tipoPorCanon(m.id, kit), auto: auto(m.id) };
    if (entradas.length === 0) {
      const esperado = esperadoDe(esperados, m.id, kit);
      if (ctx.auto && esperado > 0 && vivas.length === 0) anadir(filaVentasTurno(ids, m, esperado, ctx));
      continue;
    }
    const archivo = archivar(vivas);
    const quitadas = archivar(resultado.filter((f) => !viva(f) && delMetodo(f)));
    const reclamadas = new Set();
    const libre = (i) => !reclamadas.has(vivas[i]);
    for (const v of entradas) {
      const pago = texto(v.pagoId);
      const choca = (f) => pago !== '' && texto(f.pagoId) !== '' && f.pagoId !== pago;
      // The first free row in the count's order, by payment, else among the
      // rows the payment designates: with its sale's amount, then blank.
      const porPago = pago !== '' ? (archivo.porPago.get(pago) ?? []).find(libre) : undefined;
      let cubre = porPago === undefined ? undefined : vivas[porPago];
      if (!cubre) {
        const designadas = designa(archivo, v).filter(libre).map((i) => vivas[i]).filter((f) => !choca(f));
        cubre = designadas.find((f) => tieneVenta(f) && Math.abs(f.ventaCliente - (v.ventaMonto ?? 0)) <= 0.01)
          ?? designadas.find((f) => !tieneVenta(f) && texto(f.pagoId) === '');
      }
      if (cubre) {
        reclamadas.add(cubre);
        continue;
      }
      if ((pago !== '' && quitadas.porPago.has(pago)) || designa(quitadas, v).length > 0) continue;
      anadir(filaCliente(ids, v, m, ctx));
    }
  }

  return cambio ? { filas: resultado, cambio } : { filas, cambio };
}

// Rows filed by what a customer payment designates them by: the payment,
// the invoice or document, the customer's name (also apart for rows with
// neither invoice nor document). Each list holds positions, in order.
function archivar(filas) {
  const porPago = new Map();
  const porClave = new Map();
  const porNombre = new Map();
  const porNombreSinDoc = new Map();
  const poner = (mapa, clave, i) => {
    const l = mapa.get(clave);
    if (l) l.push(i);
    else mapa.set(clave, [i]);
  };
  filas.forEach((f, i) => {
    if (typeof f.pagoId === 'string' && f.pagoId !== '') poner(porPago, f.pagoId, i);
    const factura = texto(f.facturaId).trim();
    const doc = texto(f.numeroDocumento).trim();
    if (factura) poner(porClave, factura, i);
    if (doc && doc !== factura) poner(porClave, doc, i);
    const nombre = bajo(f.cliente);
    if (nombre) {
      poner(porNombre, nombre, i);
      if (!factura && !doc) poner(porNombreSinDoc, nombre, i);
    }
  });
  return { porPago, porClave, porNombre, porNombreSinDoc };
}

// The positions of the rows a customer payment designates, in order: by
// invoice or document, else by the customer's name when one side has neither.
function designa(archivo, v) {
  const factura = texto(v.facturaId).trim();
  const doc = texto(v.numeroDocumento).trim();
  const nombre = bajo(v.cliente);
  const listas = [];
  if (factura) listas.push(archivo.porClave.get(factura));
  if (doc && doc !== factura) listas.push(archivo.porClave.get(doc));
  if (nombre) listas.push((!factura && !doc ? archivo.porNombre : archivo.porNombreSinDoc).get(nombre));
  const presentes = listas.filter(Boolean);
  if (presentes.length <= 1) return presentes[0] ?? [];
  return [...new Set(presentes.flat())].sort((a, b) => a - b);
}
