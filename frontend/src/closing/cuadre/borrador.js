// The count's draft, kept in three places so that it survives a restart, a
// cleared cache and another till counting at the same time: the web view's
// storage, the local database and the branch's cloud row. Everything here takes
// what it touches (storage, bridge call, cloud client, settings, clock) as
// arguments, so the screen owns the state and these functions only move it.
//
// `kit` is the page's method toolkit (esMetodoLote is read here).
import {
  bajo, campoVacio, esAutoValidado, leerFilas, leerMetodos, normalizarFilas, numeroMonto, texto, tieneVenta, tipoPorNombre, viva,
} from './filas.js';

export const CLAVE_ANTIGUA = 'tarvo_draft_cierre';
export const claveBorrador = (sede) => `${CLAVE_ANTIGUA}_${sede}`;
export const sedeReal = (sede) => typeof sede === 'string' && sede.trim() !== '' && sede !== 'local';

export const ESPERA_NUBE_MS = 400;
export const SONDEO_MS = 20000;
export const PAUSA_TRAS_EDICION_MS = 5000;
const TABLA = 'caja_drafts';

const esObjeto = (v) => v != null && typeof v === 'object' && !Array.isArray(v);

// --- The merge of two lists of rows, per row by its updated_at.

const REFERENCIAS_DE_RELLENO = new Set(['', 'cashea', 'credito', 'crédito', 'auto-validado', 'n/a', 's/r']);

// Whether a new row from outside is the same payment as a live row here.
function mismoPago(v, f) {
  if (texto(v.pagoId) !== '' && texto(f.pagoId) !== '') return v.pagoId === f.pagoId;
  if (texto(v.monto) !== texto(f.monto)) return false;
  const ref = bajo(f.referencia);
  if (!REFERENCIAS_DE_RELLENO.has(ref)) return bajo(v.referencia) === ref;
  if (tieneVenta(v) && tieneVenta(f) && Math.abs(v.ventaCliente - f.ventaCliente) > 0.005) return false;
  for (const k of ['facturaId', 'numeroDocumento']) {
    if (texto(v[k]) !== '' && texto(f[k]) !== '') return v[k] === f[k];
  }
  if (bajo(v.cliente) !== '' && bajo(f.cliente) !== '') return bajo(v.cliente) === bajo(f.cliente);
  return false;
}

const igual = (a, b) => {
  const ka = Object.keys(a);
  return ka.length === Object.keys(b).length && ka.every((k) => a[k] === b[k]);
};
const tiempoFila = (f) => (typeof f.updated_at === 'number' && Number.isFinite(f.updated_at) ? f.updated_at : 0);

// `enFoco` is the id of the row whose field has the focus at this till: it
// is never touched. Answers the base itself when nothing changes.
export function fusionarTransacciones(base, entrante, { enFoco = null } = {}) {
  const b = Array.isArray(base) ? base : [];
  const e = Array.isArray(entrante) ? entrante : [];
  if (e.length === 0) return b;
  if (b.length === 0) return e;
  const resultado = b.slice();
  const indice = new Map(b.map((f, i) => [f.id, i]));
  let cambio = false;
  for (const f of e) {
    if (!esObjeto(f) || typeof f.id !== 'string' || f.id === '') continue;
    const i = indice.get(f.id);
    if (i === undefined) {
      if (f._deleted || resultado.some((v) => viva(v) && v.metodo === f.metodo && mismoPago(v, f))) continue;
      indice.set(f.id, resultado.length);
      resultado.push(f);
      cambio = true;
      continue;
    }
    if (f.id === enFoco) continue;
    const actual = resultado[i];
    const [tb, tv] = [tiempoFila(f), tiempoFila(actual)];
    let nueva = null;
    if (f._deleted) {
      if (tb >= tv) nueva = { ...actual, ...f, _deleted: true };
    } else if (actual._deleted) {
      // A removal is undone only by a strictly newer edit.
      if (tb > tv) {
        nueva = { ...actual, ...f };
        delete nueva._deleted;
      }
    } else if (tb >= tv) {
      nueva = { ...actual, ...f };
    }
    if (nueva && !igual(nueva, actual)) {
      resultado[i] = nueva;
      cambio = true;
    }
  }
  return cambio ? resultado : b;
}

// The row being typed in: row fields carry `data-fila-id`.
export function filaEnFoco(doc = globalThis.document) {
  return doc?.activeElement?.closest?.('[data-fila-id]')?.getAttribute('data-fila-id') ?? null;
}
export const escribiendo = (doc = globalThis.document) => ['INPUT', 'TEXTAREA', 'SELECT'].includes(doc?.activeElement?.tagName);

// --- The document.

const reducido = (m, kit) => ({
  id: m.id,
  color: m.color,
  defaultMoneda: m.defaultMoneda,
  isCustom: true,
  iconKey: 'GripHorizontal',
  modoArqueo: m.modoArqueo || (kit.esMetodoLote(m.id) ? 'lote' : 'individual'),
});

// The methods the cashier created; detected ones come back from the day's data.
export function metodosCustom(metodos, kit) {
  return (Array.isArray(metodos) ? metodos : [])
    .filter((m) => esObjeto(m) && m.isCustom && !m.isAutoDetected)
    .map((m) => reducido(m, kit));
}

export function documentoBorrador(filas, metodos, fecha, ahora, kit) {
  return {
    transacciones: (Array.isArray(filas) ? filas : []).filter(esObjeto),
    metodos_custom: metodosCustom(metodos, kit),
    fecha_cierre: fecha,
    updated_at: new Date(ahora).toISOString(),
  };
}

// A draft as read back from anywhere: only well-formed rows and methods.
// Null for anything that is not a draft.
export function leerBorrador(valor) {
  let d = valor;
  if (typeof d === 'string') {
    if (d.trim() === '') return null;
    try {
      d = JSON.parse(d);
    } catch {
      return null;
    }
  }
  if (!esObjeto(d)) return null;
  const lista = (v) => {
    if (typeof v !== 'string') return v;
    try {
      return JSON.parse(v);
    } catch {
      return [];
    }
  };
  return {
    transacciones: leerFilas(lista(d.transacciones)),
    metodos_custom: leerMetodos(lista(d.metodos_custom)),
    fecha_cierre: typeof d.fecha_cierre === 'string' ? d.fecha_cierre : '',
    updated_at: typeof d.updated_at === 'string' ? d.updated_at : '',
  };
}

const deOtraFecha = (d, fecha) => d.fecha_cierre !== '' && d.fecha_cierre !== fecha;
const tiempoBorrador = (d) => {
  const t = Date.parse(d?.updated_at ?? '');
  return Number.isFinite(t) ? t : 0;
};

// Custom methods of `extra` whose id this list lacks.
export function metodosQueFaltan(propios, extra) {
  const ids = new Set(propios.map((m) => bajo(m.id)));
  return extra.filter((m) => !ids.has(bajo(m.id)));
}

// The branch's cloud row, for the settings' branch (else the one given).
async function leerNube({ sede, obtenerCliente, leerAjustes, enLinea }) {
  const cliente = await obtenerCliente?.();
  if (!cliente || !enLinea()) return null;
  const ajustes = (await leerAjustes?.()) ?? {};
  const sedeNube = texto(ajustes.sede_id) || sede;
  if (!sedeReal(sedeNube)) return null;
  const { data, error } = await cliente.from(TABLA)
    .select('transacciones, metodos_custom, fecha_cierre, updated_at')
    .eq('sede_id', sedeNube)
    .limit(1);
  if (error) throw error;
  return { cliente, sede: sedeNube, borrador: Array.isArray(data) && data[0] ? leerBorrador(data[0]) : null };
}

// --- Saving.

// One per screen. `guardar` writes storage at once, the database without
// waiting, and the cloud 400 ms after the last call (at once when asked), so a
// burst of typing sends one cloud save; it answers the document, or null when
// there was nothing to keep.
export function crearGuardadoBorrador({ almacen, llamar, obtenerCliente, leerAjustes, fecha, enLinea, ahora = Date.now, kit, reloj = globalThis }) {
  let pendiente = null;
  // Each row's text, kept while the row object lives: a key changes one row
  // (a new object), so only that one is encoded again. The whole is exactly
  // JSON.stringify(doc).
  const textos = new WeakMap();
  const textoFila = (f) => {
    let t = textos.get(f);
    if (t === undefined) {
      t = JSON.stringify(f);
      textos.set(f, t);
    }
    return t;
  };
  const textoDocumento = (doc) => {
    const { transacciones, ...resto } = doc;
    const demas = JSON.stringify(resto);
    return `{"transacciones":[${transacciones.map(textoFila).join(',')}]${demas === '{}' ? '}' : `,${demas.slice(1)}`}`;
  };

  async function enviarNube(sede, doc) {
    try {
      const nube = await leerNube({ sede, obtenerCliente, leerAjustes, enLinea });
      if (!nube) return;
      let { transacciones, metodos_custom } = doc;
      const previo = nube.borrador;
      if (previo && !deOtraFecha(previo, doc.fecha_cierre) && previo.transacciones.length > 0) {
        transacciones = fusionarTransacciones(previo.transacciones, transacciones);
        metodos_custom = [...metodos_custom, ...metodosQueFaltan(metodos_custom, previo.metodos_custom)];
      }
      await nube.cliente.from(TABLA).upsert(
        { sede_id: nube.sede, transacciones, metodos_custom, fecha_cierre: doc.fecha_cierre, updated_at: doc.updated_at },
        { onConflict: 'sede_id' },
      );
    } catch {
      // The next save merges with the cloud row again.
    }
  }

  function cancelar() {
    if (pendiente) reloj.clearTimeout(pendiente.temporizador);
    pendiente = null;
  }

  return {
    guardar(sede, filas, metodos, { inmediato = false } = {}) {
      if (!sedeReal(sede)) return null;
      const doc = documentoBorrador(filas, metodos, fecha(), ahora(), kit);
      if (doc.transacciones.length === 0 && doc.metodos_custom.length === 0) return null;
      const json = textoDocumento(doc);
      try {
        almacen?.setItem(claveBorrador(sede), json);
      } catch (e) {
        console.warn('No se pudo guardar el borrador de arqueo en el navegador:', e);
      }
      Promise.resolve()
        .then(() => llamar('GuardarDraftCierreSQLite', sede, json))
        .catch((e) => console.error('Error guardando borrador de arqueo en SQLite:', e));
      cancelar();
      if (inmediato) enviarNube(sede, doc);
      else pendiente = { sede, doc, temporizador: reloj.setTimeout(() => { pendiente = null; enviarNube(sede, doc); }, ESPERA_NUBE_MS) };
      return doc;
    },
    // A save still waiting when the screen closes goes out at once.
    enviarPendiente() {
      if (!pendiente) return null;
      const { sede, doc } = pendiente;
      cancelar();
      return enviarNube(sede, doc);
    },
    cancelar,
  };
}

// Saves at once with the current rows when the page unloads or is hidden.
export function guardarAlSalir(guardarYa, { ventana = globalThis.window, documento = globalThis.document } = {}) {
  const alSalir = () => guardarYa();
  const alOcultar = () => {
    if (documento.visibilityState === 'hidden') guardarYa();
  };
  ventana.addEventListener('beforeunload', alSalir);
  documento.addEventListener('visibilitychange', alOcultar);
  return () => {
    ventana.removeEventListener('beforeunload', alSalir);
    documento.removeEventListener('visibilitychange', alOcultar);
  };
}

// --- Loading, once the figures are known.

// Rows of auto-validated methods with nothing declared and a sale behind them
// are filled in from that sale.
function llenarAutovalidadas(filas, autovalidados, tasa, kit) {
  return filas.map((f) => {
    if (!viva(f) || !esAutoValidado(f.metodo, autovalidados, kit)) return f;
    if (numeroMonto(f.monto) !== 0 || !tieneVenta(f) || Math.abs(f.ventaCliente) <= 0.001) return f;
    const tipo = tipoPorNombre(f.metodo);
    return {
      ...f,
      banco: campoVacio(f.banco) ? (tipo.cashea ? 'Cashea' : tipo.credito ? 'Cuenta por Cobrar' : f.metodo) : f.banco,
      referencia: campoVacio(f.referencia) ? (tipo.cashea ? 'CASHEA' : tipo.credito ? 'CRÉDITO' : 'AUTO-VALIDADO') : f.referencia,
      monto: kit.montoEnMoneda(f.ventaCliente, f.moneda, tasa),
    };
  });
}

const conForma = (m, kit) => ({ ...m, iconKey: m.iconKey || 'GripHorizontal', modoArqueo: m.modoArqueo || (kit.esMetodoLote(m.id) ? 'lote' : 'individual') });

// Answers {aplicado, filas, metodos, hayBorrador, guardarYa}. `construirMetodos`
// rebuilds the screen's method list with the draft's custom methods; `metodos`
// is null when the draft brought none. With `guardarYa` the screen saves the
// result at once (the local draft was newer than the cloud's).
export async function cargarBorrador({
  sede, fecha, almacen, llamar, obtenerCliente, leerAjustes, enLinea, construirMetodos, autovalidados, tasa, kit,
}) {
  const nada = { aplicado: false, filas: [], metodos: null, hayBorrador: false, guardarYa: false };
  if (!sedeReal(sede)) return nada;
  try {
    let guardado = null;
    try {
      guardado = leerBorrador(almacen?.getItem(claveBorrador(sede)));
    } catch {
      guardado = null;
    }
    if (guardado && deOtraFecha(guardado, fecha)) {
      almacen.removeItem(claveBorrador(sede));
      guardado = null;
    }
    let base = null;
    try {
      base = leerBorrador(await llamar('ObtenerDraftCierreSQLite', sede));
    } catch {
      base = null;
    }
    if (base && deOtraFecha(base, fecha)) {
      Promise.resolve().then(() => llamar('LimpiarDraftCierreSQLite', sede)).catch(() => {});
      base = null;
    }
    let nube = null;
    try {
      nube = (await leerNube({ sede, obtenerCliente, leerAjustes, enLinea }))?.borrador ?? null;
    } catch {
      nube = null;
    }
    // Another date's cloud row is another day's count: left alone.
    if (nube && deOtraFecha(nube, fecha)) nube = null;

    const local = base && (!guardado || tiempoBorrador(base) >= tiempoBorrador(guardado)) ? base : guardado;
    let filas = [];
    let custom = [];
    let guardarYa = false;
    if (nube && local) {
      const [tl, tn] = [tiempoBorrador(local), tiempoBorrador(nube)];
      filas = fusionarTransacciones(nube.transacciones, local.transacciones);
      custom = tl >= tn
        ? (local.metodos_custom.length ? local.metodos_custom : nube.metodos_custom)
        : (nube.metodos_custom.length ? nube.metodos_custom : local.metodos_custom);
      guardarYa = tl > tn;
    } else if (nube?.transacciones.length) {
      ({ transacciones: filas, metodos_custom: custom } = nube);
    } else if (local?.transacciones.length) {
      ({ transacciones: filas, metodos_custom: custom } = local);
      guardarYa = true;
    }
    if (filas.length === 0 && custom.length === 0) return nada;
    const metodos = construirMetodos(custom.map((m) => conForma(m, kit)));
    const listas = llenarAutovalidadas(normalizarFilas(filas, metodos, kit), autovalidados, tasa, kit);
    if (listas.length === 0) return { ...nada, metodos };
    return { aplicado: true, filas: listas, metodos, hayBorrador: listas.some(viva), guardarYa };
  } catch {
    return nada;
  }
}

// --- The 20-second poll of the cloud row.

// One round: the cloud row's rows and custom methods, or null when the round
// is skipped (offline, typing, just edited) or there is nothing to take.
export async function sondearBorrador({ sede, fecha, obtenerCliente, leerAjustes, enLinea, ultimaEdicion, ahora = Date.now, documento }) {
  if (!enLinea() || escribiendo(documento) || ahora() - (ultimaEdicion() ?? 0) < PAUSA_TRAS_EDICION_MS) return null;
  try {
    const nube = (await leerNube({ sede, obtenerCliente, leerAjustes, enLinea }))?.borrador;
    if (!nube || deOtraFecha(nube, fecha)) return null;
    if (nube.transacciones.length === 0 && nube.metodos_custom.length === 0) return null;
    return { transacciones: nube.transacciones, metodos_custom: nube.metodos_custom };
  } catch {
    return null;
  }
}

export function iniciarSondeo(opciones, alLlegar, reloj = globalThis) {
  const id = reloj.setInterval(async () => {
    const datos = await sondearBorrador(opciones);
    if (datos) alLlegar(datos);
  }, SONDEO_MS);
  return () => reloj.clearInterval(id);
}

// What a poll's answer does to the latest rows: the cloud's merged in, the
// same list back when that changes nothing.
export function aplicarSondeo(filas, datos, enFoco) {
  const r = fusionarTransacciones(filas, datos.transacciones, { enFoco });
  return r === filas || JSON.stringify(r) === JSON.stringify(filas) ? filas : r;
}

// Whether the cloud's custom methods differ from the list's own.
export const metodosCustomDifieren = (metodos, nube, kit) => (
  JSON.stringify(metodosCustom(metodos, kit)) !== JSON.stringify(nube.map((m) => reducido(m, kit)))
);

// --- Clearing (after a saved closing, or by the cashier).

export async function limpiarBorradores({ sede, almacen, llamar, obtenerCliente, enLinea, guardado }) {
  guardado?.cancelar();
  try {
    almacen?.removeItem(CLAVE_ANTIGUA);
  } catch {
    // nothing to do
  }
  if (!sedeReal(sede)) return;
  try {
    almacen?.removeItem(claveBorrador(sede));
  } catch {
    // nothing to do
  }
  try {
    await llamar('LimpiarDraftCierreSQLite', sede);
  } catch {
    // nothing to do
  }
  if (!enLinea()) return;
  try {
    const cliente = await obtenerCliente?.();
    if (!cliente) return;
    await cliente.from(TABLA).delete().eq('sede_id', sede);
  } catch {
    // nothing to do
  }
}
