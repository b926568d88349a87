// Creating and retiring the till's waiters from the page: the toasts, the
// list reloaded after each change, and the confirmation before a removal.
import { confirmarAccion } from '../../core/dialogos/confirmar.js';
import { recortar, textoDeError } from '../../core/texto/texto.js';

export const FALTA_NOMBRE_MESERO = 'Introduce el nombre de la mesera o mesero.';

// A failed load is logged and leaves an empty list.
export async function cargarMeseros(puente) {
  try {
    const lista = await puente.ObtenerMeseros();
    return Array.isArray(lista) ? lista : [];
  } catch (e) {
    console.error('Error al cargar meseros:', e);
    return [];
  }
}

// Gives the created name, or null when nothing was created.
export async function crearMesero(puente, nombre, { showToast, alRecargar }) {
  const limpio = recortar(nombre);
  if (!limpio) {
    showToast(FALTA_NOMBRE_MESERO, 'error');
    return null;
  }
  try {
    await puente.CrearMesero(limpio);
  } catch (e) {
    showToast(`Error al guardar mesero: ${textoDeError(e, 'error desconocido')}`, 'error');
    return null;
  }
  alRecargar?.(await cargarMeseros(puente));
  showToast(`Mesera/o "${limpio}" guardado y asignado correctamente.`, 'success');
  return limpio;
}

// Gives true once the waiter was removed; false when refused or failed. The
// chosen waiter is let go when it was that name.
export async function retirarMesero(puente, nombre, { showToast, alRecargar, seleccionado, alSoltar, confirmar = confirmarAccion }) {
  const si = await confirmar({
    titulo: 'Retirar Mesero',
    mensaje: `¿Estás seguro de retirar a "${nombre}" de la lista de meseros locales?`,
    textoConfirmar: 'Retirar Mesero',
    textoCancelar: 'Cancelar',
    tipo: 'peligro',
  });
  if (!si) return false;
  try {
    await puente.EliminarMesero(nombre);
  } catch (e) {
    console.error('Error al retirar mesero:', e);
    showToast('Error al retirar mesero', 'error');
    return false;
  }
  alRecargar?.(await cargarMeseros(puente));
  if (seleccionado === nombre) alSoltar?.();
  showToast(`Mesera/o "${nombre}" retirado de la lista.`, 'success');
  return true;
}
