// The realtime channel on the waiters' requests of one branch: each change
// wakes the intake at once (the waiter worker's tick is only the guarantee).
// An error or a time-out rebuilds the whole client 15 s later, quietly.
import { clienteSinSesion } from '../closing/nube/clienteNube.js';

export const PAUSA_RECONSTRUIR_MS = 15000;
// The placeholder branches of a terminal not yet linked.
const SEDES_SIN_NUBE = new Set(['', 'sede-local', 'sede-default']);

export const sedeConCanal = (sede) => !SEDES_SIN_NUBE.has(sede ?? '');

export function abrirCanalComandas({ url, clave, sede, alCambio, crearCliente = clienteSinSesion }) {
  let vivo = true;
  let cliente = null;
  let canal = null;
  let reconstruccion = null;

  const soltar = () => {
    const [c, k] = [cliente, canal];
    cliente = null;
    canal = null;
    if (!c) return;
    if (k) Promise.resolve(c.removeChannel(k)).catch(() => {});
    c.realtime?.disconnect?.();
  };

  const programar = () => {
    if (!vivo) return;
    clearTimeout(reconstruccion);
    reconstruccion = setTimeout(() => {
      reconstruccion = null;
      soltar();
      construir();
    }, PAUSA_RECONSTRUIR_MS);
  };

  const construir = async () => {
    try {
      const c = await crearCliente(url, clave);
      if (!vivo) {
        c.realtime?.disconnect?.();
        return;
      }
      cliente = c;
      const propio = c.channel(`pos-realtime-comandas-${sede}`);
      canal = propio;
      propio
        .on('postgres_changes', { event: '*', schema: 'public', table: 'comandas_mesero', filter: `sede_id=eq.${sede}` }, (cambio) => {
          console.log('[Realtime Mesero] Comanda detectada al instante:', cambio?.eventType);
          alCambio(cambio);
        })
        .subscribe((estado) => {
          // A channel already let go may still report its closing.
          if (canal !== propio) return;
          if (estado === 'CHANNEL_ERROR' || estado === 'TIMED_OUT') programar();
        });
    } catch (e) {
      console.warn('[Realtime Mesero] Error inicializando canal en vivo:', e);
    }
  };

  construir();
  return {
    cerrar() {
      vivo = false;
      clearTimeout(reconstruccion);
      reconstruccion = null;
      soltar();
    },
  };
}
