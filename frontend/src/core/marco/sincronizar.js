// The on-demand sync of the header and the side menu: pending sales up,
// then the cloud's data down, then a reload of what the screen shows.
import { llamar, ofrece } from '../puente/puente.js';

// A part that failed or could not run makes the whole notice red.
const esAvisoDeError = (t) => /⚠️|Error|pendientes|No disponible/.test(t);

export async function sincronizarAhora(puente, { recargar, mostrarAviso }) {
  try {
    let subida = '';
    if (ofrece('SincronizarVentasPendientes')) {
      try { subida = (await llamar('SincronizarVentasPendientes')) ?? ''; } catch (e) { console.error('Error enviando ventas pendientes:', e); }
    }
    const bajada = (await puente.SincronizarDesdeNube()) ?? '';
    await recargar();
    const textos = [subida, bajada].map((t) => String(t)).filter((t) => t !== '');
    const mensaje = textos.length ? textos.join('. ') : 'Datos sincronizados con Tarvo Web';
    mostrarAviso(!textos.some(esAvisoDeError), mensaje);
  } catch (e) {
    mostrarAviso(false, `Error al sincronizar: ${e?.message ?? e}`);
  }
}
