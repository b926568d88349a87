// Saving the count: the check for payments declared twice (here and in the
// branch's cloud closings of the date), the confirmation, the back end's
// arguments and the notices. Everything the save touches comes in as an
// argument; the screen owns the state.
import { SIN_OPERACION } from '../sinOperacion.js';
import { filasVivas, numeroMonto, texto, totalDeclarado } from './filas.js';

export const ESPERA_DUPLICADOS_MS = 2500;
export const TEXTO_NUBE_OMITIDA = '[Cierres] Verificación en la nube omitida (operando offline):';
export const AVISO_GUARDADO = 'Cierre de caja guardado exitosamente en la base de datos local y en cola de sincronización.';
export const AVISO_SIN_GUARDADO = 'Error: Función de guardado no disponible en el backend.';
export const PREFIJO_ERROR = 'Error guardando cierre: ';

const turnoDe = (cierre) => texto(cierre?.turno) || 'Cierre General';

export const avisoGeneral = (cierre, fecha) => (
  `Esta sede opera con Cierre General Diario y ya tiene un cierre registrado (${turnoDe(cierre)}) para el ${fecha}.`
);

// Within a cent counts as the same payment; the float error of 0.01 itself
// must not split it.
const mismoMonto = (a, b) => Math.abs(a - b) <= 0.01 + 1e-9;

// The first of every pair with the same reference text and amount.
export function duplicadosLocales(conReferencia) {
  const r = [];
  conReferencia.forEach((f, i) => {
    const n = numeroMonto(f.monto);
    if (conReferencia.some((g, j) => j > i && g.referencia === f.referencia && numeroMonto(g.monto) === n)) r.push(f);
  });
  return r;
}

function conLimite(promesa, ms, reloj) {
  let temporizador;
  const limite = new Promise((_, rechazar) => {
    temporizador = reloj.setTimeout(() => rechazar(new Error(`sin respuesta en ${ms} ms`)), ms);
  });
  return Promise.race([promesa, limite]).finally(() => reloj.clearTimeout(temporizador));
}

// The rows whose reference the branch's cloud closings of the date already
// hold with the same amount. Each reference reaches the filter through the
// client's `in`, which quotes it; a failure or no answer in time passes.
export async function duplicadosNube(cliente, { sede, fecha, conReferencia, esperaMs = ESPERA_DUPLICADOS_MS, reloj = globalThis }) {
  const referencias = [...new Set(conReferencia.map((f) => texto(f.referencia).trim()))];
  try {
    const consulta = cliente.from('cierres_transacciones')
      .select('referencia, monto, cierres_caja!inner(sede_id, fecha_cierre)')
      .eq('cierres_caja.sede_id', sede)
      .eq('cierres_caja.fecha_cierre', fecha)
      .in('referencia', referencias);
    const { data, error } = await conLimite(Promise.resolve(consulta), esperaMs, reloj);
    if (error) throw new Error(error.message || String(error));
    const enNube = Array.isArray(data) ? data : [];
    return conReferencia.filter((f) => {
      const ref = texto(f.referencia).trim();
      const n = numeroMonto(f.monto);
      return enNube.some((t) => texto(t?.referencia).trim() === ref && mismoMonto(Number(t?.monto), n));
    });
  } catch (e) {
    console.warn(TEXTO_NUBE_OMITIDA, e?.message ?? e);
    return [];
  }
}

export function solicitudConfirmacion(duplicados) {
  if (duplicados.length === 0) {
    return {
      titulo: 'Guardar Verificación Física',
      mensaje: '¿Seguro que deseas guardar la verificación física del día?',
      textoConfirmar: 'Guardar Verificación',
      textoCancelar: 'Cancelar',
      tipo: 'info',
    };
  }
  const refs = [...new Set(duplicados.map((f) => texto(f.referencia).trim()))].join(', ');
  return {
    titulo: 'Transacciones con Misma Referencia',
    mensaje: `¡Atención! Hay transacciones con la MISMA referencia y monto:\n${refs}\n¿Estás seguro que deseas continuar?`,
    textoConfirmar: 'Continuar de todos modos',
    textoCancelar: 'Revisar',
    tipo: 'aviso',
  };
}

// The eleven positional arguments of GuardarCuadreDetallado.
export function argumentosCuadre(filas, { fecha, tasa, ventasBrutas, netoEsperado }, kit) {
  const suma = { efectivoBs: 0, efectivoUsd: 0, bancosBs: 0, bancosUsd: 0 };
  const vivas = filasVivas(filas);
  const transacciones = vivas.map((f) => {
    const monto = numeroMonto(f.monto);
    const ves = f.moneda === 'VES';
    // What is owed on credit is neither cash nor a bank's money.
    if (kit.canonMetodo(f.metodo) === 'credito') { /* in the rows and the total only */ }
    else if (kit.esMetodoEfectivo(f.metodo)) suma[ves ? 'efectivoBs' : 'efectivoUsd'] += monto;
    else suma[ves ? 'bancosBs' : 'bancosUsd'] += monto;
    return {
      metodo: f.metodo,
      banco: f.banco || 'N/A',
      referencia: f.referencia || 'N/A',
      cliente: f.cliente || '',
      monto,
      moneda: f.moneda,
    };
  });
  const total = totalDeclarado(vivas, tasa);
  return [
    fecha, tasa, transacciones, total, ventasBrutas, netoEsperado,
    suma.efectivoBs, suma.efectivoUsd, suma.bancosBs, suma.bancosUsd, total - netoEsperado,
  ];
}

// Steps of one save. `actuales()` gives the screen's {estado, filas} as they
// are now (read again after the dialog, so a refresh meanwhile is saved);
// `nube()` the cloud client when the check may ask it (online, settings
// read, linked branch), else null; `guardar(...args)` the wrapped operation
// through useOperacion ({ok, valor} | {ok, error}). Answers whether the
// closing was stored.
export async function guardarVerificacion({
  actuales, kit, confirmar, guardar, mostrarAviso, nube, alGuardar, esperaMs, reloj,
}) {
  const { estado, filas } = actuales();
  if (estado.modo === 'GENERAL' && estado.cierreExistente) {
    mostrarAviso('advertencia', avisoGeneral(estado.cierreExistente, estado.fecha));
    return false;
  }
  const conReferencia = filasVivas(filas).filter((f) => kit.esReferenciaReal(f.referencia));
  let duplicados = duplicadosLocales(conReferencia);
  if (conReferencia.length > 0) {
    const cliente = await nube();
    if (cliente) {
      const enNube = await duplicadosNube(cliente, { sede: estado.sede, fecha: estado.fecha, conReferencia, esperaMs, reloj });
      duplicados = [...new Set([...duplicados, ...enNube])];
    }
  }
  if (!(await confirmar(solicitudConfirmacion(duplicados)))) return false;
  const ahora = actuales();
  const r = await guardar(...argumentosCuadre(ahora.filas, ahora.estado, kit));
  if (r.ocupada) return false;
  if (r.ok && r.valor === SIN_OPERACION) {
    mostrarAviso(false, AVISO_SIN_GUARDADO);
    return false;
  }
  if (!r.ok) {
    console.error('Error guardando cierre:', r.error);
    mostrarAviso(false, PREFIJO_ERROR + (r.error?.message ?? String(r.error)));
    return false;
  }
  await alGuardar();
  mostrarAviso(true, AVISO_GUARDADO);
  return true;
}
