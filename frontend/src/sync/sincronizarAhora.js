// The sync-now action behind the header's, the side menu's and the
// administration window's sync buttons: pending sales up, then the cloud's
// data down, then a reload of what the screen shows, and one notice.
import { llamar, ofrece } from '../core/puente/puente.js';

// Only the way up can leave work undone (sales still waiting); the pull's
// text is a report, whatever words it uses.
const subidaConProblemas = (t) => /⚠️|Error|pendientes/.test(t);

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
    mostrarAviso(!subidaConProblemas(subida), mensaje);
  } catch (e) {
    mostrarAviso(false, `Error al sincronizar: ${e?.message ?? e}`);
  }
}
