// The sync-now action behind the header's, the side menu's and the
// administration window's sync buttons: pending sales up, then the cloud's
// data down, then a reload of what the screen shows, and one notice.
import { llamar, ofrece } from '../core/puente/puente.js';

// Only the way up can leave work undone (sales still waiting); the pull's
// text is a report, whatever words it uses.
const subidaConProblemas = (t) => /⚠️|Error|pendientes/.test(t);
// The pull's texts for a cloud it did not reach: not an error (the till goes
// on with its local data), but no success either.
const bajadaSinNube = (t) => /no disponible temporalmente|No hay Credenciales configuradas|sin permisos en la nube/.test(t);

// Calls `op` only when the back end has it; its text, or ''.
async function textoDe(op) {
  if (!ofrece(op)) return '';
  return String((await llamar(op)) ?? '');
}

export async function sincronizarAhora(puente, { recargar, mostrarAviso }) {
  if (!puente?.isAvailable) return;
  try {
    let subida = '';
    try {
      subida = await textoDe('SincronizarVentasPendientes');
    } catch (e) {
      console.error('Error subiendo ventas pendientes:', e);
    }
    const bajada = await textoDe('SincronizarDesdeNube');
    await recargar();
    const textos = [subida, bajada].filter((t) => t !== '');
    const mensaje = textos.length ? textos.join('. ') : 'Datos sincronizados con Tarvo Web';
    if (subidaConProblemas(subida)) mostrarAviso(false, mensaje);
    else mostrarAviso(bajadaSinNube(bajada) ? 'advertencia' : true, mensaje);
  } catch (e) {
    mostrarAviso(false, `Error al sincronizar: ${e?.message ?? e}`);
  }
}
