// The count's rows: the record, its ids, and the cashier's operations on it.
// Every operation is pure and returns a new list (the very same one when
// nothing changed). A removed row stays in the list, hidden, so that its
// removal reaches the drafts and the other tills; counts and totals read the
// live rows only.
//
// `kit` is the page's method toolkit: canonMetodo, mismoMetodo, esMetodoLote,
// esMetodoEfectivo, monedaMetodo, esReferenciaReal and montoEnMoneda.

export const CLIENTE_LOTE = 'Cierre de Lote';
export const CLIENTE_EFECTIVO = 'Arqueo de Efectivo';
export const CLIENTE_VENTAS = 'Ventas del Turno';
export const BANCO_BIOPAGO = 'BDV Biopago';
export const BANCO_TERMINAL = 'Terminal POS';
export const BANCO_CAJA = 'Caja Principal';
export const BANCO_CREDITO = 'Cuenta por Cobrar';
export const BANCO_CASHEA = 'Cashea';
export const REF_CREDITO = 'CRÉDITO';
export const REF_CASHEA = 'CASHEA';
export const REF_AUTO = 'AUTO-VALIDADO';

const ALFABETO = '0123456789abcdefghijklmnopqrstuvwxyz';

// Bytes of 252 and above are drawn again, so every character is equally likely.
export function idBase36(largo = 9, azar = globalThis.crypto) {
  let id = '';
  while (id.length < largo) {
    for (const b of azar.getRandomValues(new Uint8Array(largo))) {
      if (b < 252 && id.length < largo) id += ALFABETO[b % 36];
    }
  }
  return id;
}

// `filas`: the count's rows, or the Set of their ids when the caller keeps one.
export function nuevoId(filas, azar) {
  const usados = filas instanceof Set ? filas : new Set(filas.map((f) => f.id));
  let id;
  do id = idBase36(9, azar); while (usados.has(id));
  return id;
}

export const viva = (f) => !f._deleted;
export const filasVivas = (filas) => filas.filter(viva);

export const texto = (v) => (typeof v === 'string' ? v : v == null ? '' : String(v));
export const bajo = (v) => texto(v).trim().toLowerCase();

// An amount is kept as typed; a number is read only where one is needed.
export function numeroMonto(v) {
  const t = texto(v).trim();
  const n = t === '' ? 0 : Number(t);
  return Number.isFinite(n) ? n : 0;
}

export const montoVacio = (v) => numeroMonto(v) === 0;
// Blank, or the placeholder "N/A".
export const campoVacio = (v) => texto(v).trim() === '' || texto(v).trim().toUpperCase() === 'N/A';
export const tieneVenta = (f) => typeof f.ventaCliente === 'number';

export const enModoLote = (m, kit) => m.modoArqueo === 'lote' || (!m.modoArqueo && kit.esMetodoLote(m.id));

export function esAutoValidado(nombre, autovalidados, kit) {
  const n = bajo(nombre);
  const canon = kit.canonMetodo(nombre);
  return (autovalidados ?? []).some((a) => bajo(a) === n || (canon !== '' && kit.canonMetodo(a) === canon));
}

// Credit and cashea by the canon (the reconciliation) or by the name (the
// cashier's mode switch and autofill).
export function tipoPorCanon(nombre, kit) {
  const c = kit.canonMetodo(nombre);
  return { credito: c === 'credito', cashea: c === 'cashea' };
}
export function tipoPorNombre(nombre) {
  const n = bajo(nombre);
  return { credito: n.includes('credit') || n.includes('crédit'), cashea: n.includes('cashea') };
}

// The customer entries of a method: under its own key or a key of its canon.
export function entradasDeMetodo(clientes, nombre, kit) {
  const canon = kit.canonMetodo(nombre);
  return Object.entries(clientes ?? {})
    .filter(([clave]) => clave === nombre || (canon !== '' && kit.canonMetodo(clave) === canon))
    .flatMap(([, lista]) => (Array.isArray(lista) ? lista : []));
}

export const esperadoDe = (esperados, nombre, kit) => {
  const canon = kit.canonMetodo(nombre);
  return Object.entries(esperados ?? {})
    .filter(([clave]) => clave === nombre || (canon !== '' && kit.canonMetodo(clave) === canon))
    .reduce((s, [, v]) => s + (Number.isFinite(v) ? v : 0), 0);
};

export const renovar = (f, cambios, ahora) => ({ ...f, ...cambios, updated_at: ahora });

// The rows last changed after `instante` (a Date): a row of before the last
// saved count belongs to that count, not to the next one. The count's stamp
// keeps whole seconds, and a row another till typed in that second was on
// the screen that saved it: the count ends with its second.
export function posterioresA(filas, instante) {
  const t = instante instanceof Date ? Math.floor(instante.getTime() / 1000) * 1000 + 999 : NaN;
  if (!Number.isFinite(t)) return filas;
  return filas.filter((f) => typeof f?.updated_at === 'number' && f.updated_at > t);
}

export function filaVacia(filas, metodo, ahora, campos = {}) {
  return {
    id: nuevoId(filas),
    metodo: metodo.id,
    banco: '',
    referencia: '',
    cliente: '',
    monto: '',
    moneda: metodo.defaultMoneda === 'USD' ? 'USD' : 'VES',
    ...campos,
    updated_at: ahora,
  };
}

const bancoDeLote = (metodo) => (bajo(metodo.id).includes('biopago') ? BANCO_BIOPAGO : BANCO_TERMINAL);

// The one row of a batch method with nothing declared.
export const filaLoteVacia = (filas, metodo, ahora) => filaVacia(filas, metodo, ahora, { banco: bancoDeLote(metodo) });

// The row a batch or cash method gets when it has none.
export function filaDeLote(filas, metodo, kit, ahora) {
  const efectivo = kit.esMetodoEfectivo(metodo.id);
  return filaVacia(filas, metodo, ahora, {
    banco: efectivo ? BANCO_CAJA : bancoDeLote(metodo),
    cliente: efectivo ? CLIENTE_EFECTIVO : CLIENTE_LOTE,
  });
}

// One row holding a whole auto-validated method with no customer payments.
export function filaVentasTurno(filas, metodo, esperado, { kit, tasa, ahora, tipo }) {
  const moneda = metodo.defaultMoneda === 'USD' ? 'USD' : 'VES';
  return filaVacia(filas, metodo, ahora, {
    banco: tipo.cashea ? BANCO_CASHEA : tipo.credito ? BANCO_CREDITO : metodo.id,
    referencia: tipo.cashea ? REF_CASHEA : tipo.credito ? REF_CREDITO : REF_AUTO,
    cliente: CLIENTE_VENTAS,
    monto: kit.montoEnMoneda(esperado, moneda, tasa),
    ventaCliente: esperado,
  });
}

// What a row takes from the customer payment it stands for.
export function datosDeEntrada(e) {
  const d = {};
  if (typeof e.ventaMonto === 'number') d.ventaCliente = e.ventaMonto;
  for (const k of ['numeroDocumento', 'facturaId', 'cuentaReceptoraAlias', 'comprobanteUrl']) if (texto(e[k]) !== '') d[k] = texto(e[k]);
  if (typeof e.verificado === 'boolean') d.verificado = e.verificado;
  return d;
}

// Bank and reference of a row laid out for a customer payment.
export function bancoYReferencia(e, metodo, { tipo, auto }) {
  const alias = texto(e.cuentaReceptoraAlias) || texto(e.banco);
  const ref = texto(e.referencia);
  if (tipo.credito) return { banco: BANCO_CREDITO, referencia: REF_CREDITO };
  if (tipo.cashea) return { banco: alias || BANCO_CASHEA, referencia: ref || REF_CASHEA };
  return { banco: alias || (auto ? metodo.id : ''), referencia: ref || (auto ? REF_AUTO : '') };
}

// A new row for a customer payment. `sinSigno` fills a manual amount of
// either sign (the cashier's switch to detail).
export function filaCliente(filas, e, metodo, { kit, tasa, ahora, tipo, auto, sinSigno = false }) {
  const moneda = metodo.defaultMoneda === 'USD' ? 'USD' : 'VES';
  const venta = typeof e.ventaMonto === 'number' ? e.ventaMonto : 0;
  const llenar = auto || (e.esMontoManual === true && (sinSigno || venta > 0));
  return filaVacia(filas, metodo, ahora, {
    ...bancoYReferencia(e, metodo, { tipo, auto }),
    cliente: texto(e.cliente),
    monto: llenar ? kit.montoEnMoneda(venta, moneda, tasa) : '',
    ...(texto(e.pagoId) !== '' ? { pagoId: texto(e.pagoId) } : {}),
    ...datosDeEntrada(e),
  });
}

// --- The cashier's operations. Each answers the new rows and the time of the
// edit, which the draft poll waits on.

export function agregarFila(filas, metodo, ahora = Date.now()) {
  return { filas: [...filas, filaVacia(filas, metodo, ahora)], editadoEn: ahora };
}

const EDITABLES = new Set(['monto', 'referencia', 'banco', 'cliente', 'moneda']);

export function editarFila(filas, id, campo, valor, ahora = Date.now()) {
  const v = texto(valor);
  if (!EDITABLES.has(campo) || (campo === 'moneda' && v !== 'VES' && v !== 'USD')) return { filas, editadoEn: null };
  const i = filas.findIndex((f) => f.id === id && viva(f));
  if (i < 0 || filas[i][campo] === v) return { filas, editadoEn: i < 0 ? null : ahora };
  const nuevas = filas.slice();
  nuevas[i] = renovar(filas[i], { [campo]: v }, ahora);
  return { filas: nuevas, editadoEn: ahora };
}

// The draft is saved at once after a removal.
export function quitarFila(filas, id, ahora = Date.now()) {
  const i = filas.findIndex((f) => f.id === id && viva(f));
  if (i < 0) return { filas, editadoEn: null };
  const nuevas = filas.slice();
  nuevas[i] = renovar(filas[i], { _deleted: true }, ahora);
  return { filas: nuevas, editadoEn: ahora };
}

const hayMonto = (f) => numeroMonto(f.monto) > 0;

// Batch <-> detail. `entradas` are the method's customer entries.
export function cambiarModo(filas, metodo, entradas, { kit, tasa, autovalidados, ahora = Date.now() }) {
  const aLote = !enModoLote(metodo, kit);
  const nuevoMetodo = { ...metodo, modoArqueo: aLote ? 'lote' : 'individual' };
  const propias = (f) => viva(f) && f.metodo === metodo.id;
  let resultado = filas;
  if (aLote) {
    if (!filas.filter(propias).some(hayMonto)) {
      resultado = filas.map((f) => (propias(f) ? renovar(f, { _deleted: true }, ahora) : f));
      resultado.push(filaLoteVacia(resultado, nuevoMetodo, ahora));
    }
  } else if (entradas.length > 0) {
    resultado = filas.map((f) => (propias(f) && montoVacio(f.monto) ? renovar(f, { _deleted: true }, ahora) : f));
    const quedan = resultado.filter(propias);
    const ctx = { kit, tasa, ahora, tipo: tipoPorNombre(metodo.id), auto: esAutoValidado(metodo.id, autovalidados, kit), sinSigno: true };
    for (const e of entradas) {
      const cubierta = quedan.some((f) => {
        if (texto(f.pagoId) && texto(e.pagoId)) return f.pagoId === e.pagoId;
        const nombre = bajo(e.cliente);
        return nombre !== '' && bajo(f.cliente) === nombre
          && (!tieneVenta(f) || Math.abs(f.ventaCliente - (e.ventaMonto ?? 0)) <= 0.01);
      });
      if (!cubierta) resultado.push(filaCliente(resultado, e, nuevoMetodo, ctx));
    }
  }
  return { metodo: nuevoMetodo, filas: resultado };
}

// "Autollenar montos esperados" on one method.
export function autollenarMetodo(filas, metodo, { kit, tasa, esperado, autovalidados, ahora = Date.now() }) {
  const tipo = tipoPorNombre(metodo.id);
  const auto = esAutoValidado(metodo.id, autovalidados, kit);
  const propias = filas.filter((f) => viva(f) && f.metodo === metodo.id);
  if (propias.length === 0) {
    if (!(esperado > 0)) return { filas, editadoEn: ahora };
    return { filas: [...filas, filaVentasTurno(filas, metodo, esperado, { kit, tasa, ahora, tipo })], editadoEn: ahora };
  }
  const unica = propias.length === 1;
  let cambio = false;
  const nuevas = filas.map((f) => {
    if (!viva(f) || f.metodo !== metodo.id) return f;
    let monto = f.monto;
    if (tieneVenta(f) && f.ventaCliente > 0) monto = kit.montoEnMoneda(f.ventaCliente, f.moneda, tasa);
    else if (texto(f.monto).trim() !== '') monto = f.monto;
    else if (unica && esperado > 0) monto = kit.montoEnMoneda(esperado, f.moneda, tasa);
    else monto = '0.00';
    const cambios = { monto };
    if (campoVacio(f.banco) && (tipo.credito || tipo.cashea)) cambios.banco = tipo.credito ? BANCO_CREDITO : BANCO_CASHEA;
    if (campoVacio(f.referencia) && (tipo.credito || tipo.cashea || auto)) {
      cambios.referencia = tipo.credito ? REF_CREDITO : tipo.cashea ? REF_CASHEA : REF_AUTO;
    }
    if (Object.entries(cambios).every(([k, v]) => f[k] === v)) return f;
    cambio = true;
    return renovar(f, cambios, ahora);
  });
  return { filas: cambio ? nuevas : filas, editadoEn: ahora };
}

// Rows read from a draft: each listed method's own rows in list order, then
// live rows of methods no longer listed, then the removed rows. A batch method
// left with several rows and nothing declared gets one empty batch row; the
// rows it replaces are kept as removed, so another till's copy does not bring
// them back.
export function normalizarFilas(filas, metodos, kit, ahora = Date.now()) {
  const listados = new Set(metodos.map((m) => m.id));
  const resultado = [];
  const quitadas = [];
  for (const m of metodos) {
    const propias = filas.filter((f) => viva(f) && f.metodo === m.id);
    if (enModoLote(m, kit) && propias.length > 1 && !propias.some(hayMonto)) {
      quitadas.push(...propias.map((f) => renovar(f, { _deleted: true }, ahora)));
      resultado.push(filaLoteVacia(filas, m, ahora));
    } else {
      resultado.push(...propias);
    }
  }
  resultado.push(...filas.filter((f) => viva(f) && !listados.has(f.metodo)));
  return [...resultado, ...quitadas, ...filas.filter((f) => !viva(f))];
}

// --- Totals over the live rows.

export const usdFila = (f, tasa) => (f.moneda === 'VES' ? numeroMonto(f.monto) / (tasa > 0 ? tasa : 1) : numeroMonto(f.monto));
export const totalDeclarado = (filas, tasa) => filas.reduce((s, f) => (viva(f) ? s + usdFila(f, tasa) : s), 0);
export const fisicoMetodo = (filas, nombre, tasa, kit) => filas.reduce((s, f) => (viva(f) && kit.mismoMetodo(f.metodo, nombre) ? s + usdFila(f, tasa) : s), 0);

// A card's figures per receiving bank (the amounts as typed, by currency).
export function bancosMetodo(filas, nombre, kit) {
  const grupos = new Map();
  for (const f of filas) {
    const banco = texto(f.banco).trim();
    if (!viva(f) || banco === '' || !kit.mismoMetodo(f.metodo, nombre)) continue;
    const g = grupos.get(banco) ?? { banco, filas: 0, bs: 0, usd: 0 };
    g.filas += 1;
    if (f.moneda === 'VES') g.bs += numeroMonto(f.monto);
    else g.usd += numeroMonto(f.monto);
    grupos.set(banco, g);
  }
  return [...grupos.values()];
}

// --- Rows and methods from outside (drafts, other tills): only the known
// fields, each of its type; anything else drops the row.

const CAMPOS_TEXTO = ['banco', 'referencia', 'cliente', 'pagoId', 'numeroDocumento', 'facturaId', 'cuentaReceptoraAlias', 'comprobanteUrl'];

export function leerFila(f) {
  if (!f || typeof f !== 'object' || Array.isArray(f)) return null;
  if (typeof f.id !== 'string' || f.id === '' || typeof f.metodo !== 'string' || typeof f.monto !== 'string') return null;
  if (f.moneda !== 'VES' && f.moneda !== 'USD') return null;
  if (typeof f.updated_at !== 'number' || !Number.isFinite(f.updated_at)) return null;
  const fila = { id: f.id, metodo: f.metodo, monto: f.monto, moneda: f.moneda, updated_at: f.updated_at, banco: '', referencia: '', cliente: '' };
  for (const k of CAMPOS_TEXTO) {
    if (f[k] == null) continue;
    if (typeof f[k] !== 'string') return null;
    fila[k] = f[k];
  }
  if (f.ventaCliente != null) {
    if (typeof f.ventaCliente !== 'number' || !Number.isFinite(f.ventaCliente)) return null;
    fila.ventaCliente = f.ventaCliente;
  }
  for (const k of ['verificado', '_deleted']) {
    if (f[k] == null) continue;
    if (typeof f[k] !== 'boolean') return null;
    if (k === 'verificado' || f[k]) fila[k] = f[k];
  }
  return fila;
}

// The well-formed rows of a list (none when it is not a list).
export const leerFilas = (lista) => (Array.isArray(lista) ? lista.map(leerFila).filter(Boolean) : []);

export function leerMetodo(m) {
  if (!m || typeof m !== 'object' || Array.isArray(m) || typeof m.id !== 'string' || m.id.trim() === '') return null;
  const metodo = { id: m.id };
  for (const k of ['iconKey', 'color']) if (typeof m[k] === 'string') metodo[k] = m[k];
  if (m.defaultMoneda === 'VES' || m.defaultMoneda === 'USD') metodo.defaultMoneda = m.defaultMoneda;
  if (m.modoArqueo === 'lote' || m.modoArqueo === 'individual') metodo.modoArqueo = m.modoArqueo;
  for (const k of ['isCustom', 'isAutoDetected', 'monedaBloqueada']) if (typeof m[k] === 'boolean') metodo[k] = m[k];
  return metodo;
}

export const leerMetodos = (lista) => (Array.isArray(lista) ? lista.map(leerMetodo).filter(Boolean) : []);
