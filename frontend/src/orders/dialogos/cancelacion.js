// Removing a cart line: an unsent one just leaves (the stored account is told
// when there is one); a sent one is cancelled in the kitchen with a reason and
// a cancellation ticket. The kitchen calls' failures are only logged: the
// cart already shows the change.
import { recortar } from '../../core/texto/texto.js';

export const RAZON_SIN_ENVIAR = 'Eliminado antes de imprimir';
export const ORDEN_SIN_CUENTA = 'ORDEN';
export const PREFIJO_CANCELADO = 'CANCELADO: ';

export const nombreCajero = (cajero) => recortar(typeof cajero === 'string' ? cajero : cajero?.nombre) || 'Cajero';

// The chosen waiter's name, whether the list holds names or {id, nombre}.
export function nombreMesero({ meseros = [], meseroId }) {
  if (!meseroId) return '';
  const m = meseros.find((x) => (x?.id ?? x) === meseroId);
  return recortar(m?.nombre ?? m ?? meseroId);
}

export const textoCancelado = (nombre, cantidad) => `"${nombre}" (${cantidad}x) cancelado en producción ✓`;

async function soloRegistrar(texto, llamada) {
  try {
    await llamada();
  } catch (e) {
    console.error(texto, e);
  }
}

const argumentosCancelar = (cuentaId, linea, cantidad, razon, cajero) =>
  [cuentaId, linea.id ?? '', linea.producto_id, linea.nombre, cantidad, razon, nombreCajero(cajero)];

// After the unsent line has left the cart.
export async function avisarLineaQuitada(puente, { cuentaId, linea, cajero }) {
  if (!cuentaId) return;
  await soloRegistrar('Error al cancelar ítem en la cuenta:', () =>
    puente.CancelarItemComanda(...argumentosCancelar(cuentaId, linea, linea.cantidad, RAZON_SIN_ENVIAR, cajero)));
}

// After the cart lost the cancelled quantity of a sent line; gives the toast.
export async function cancelarEnProduccion(puente, { cuentaId, nombreCuenta, mesero, cajero, linea, cantidad, razon }) {
  const motivo = recortar(razon);
  if (cuentaId) {
    await soloRegistrar('Error al cancelar ítem en la cuenta:', () =>
      puente.CancelarItemComanda(...argumentosCancelar(cuentaId, linea, cantidad, motivo, cajero)));
  }
  const cancelada = { ...linea, cantidad, comentario: PREFIJO_CANCELADO + motivo };
  const quien = recortar(mesero) || nombreCajero(cajero);
  await soloRegistrar('Error al imprimir ticket de cancelación:', () =>
    puente.ImprimirComandaCancelacion(cuentaId || ORDEN_SIN_CUENTA, [cancelada], nombreCuenta ?? '', quien));
  return textoCancelado(linea.nombre, cantidad);
}
