// The branch's realtime channel on its sales, payments and expenses: each
// change calls `alCambio`. Rebuilt when the branch, date, zone or rate
// change; let go when the screen closes. Failures stay quiet.
import { useEffect, useEffectEvent } from 'react';
import { sedeReal } from './lecturasNube.js';

export function useCanalCierre({ obtenerCliente, sede, fecha, zona, tasa, alCambio }) {
  const avisarCambio = useEffectEvent((cliente, cambio) => alCambio(cliente, cambio));
  useEffect(() => {
    if (!sedeReal(sede)) return undefined;
    let vivo = true;
    let cliente = null;
    let canal = null;
    const avisar = (cambio) => { if (vivo) avisarCambio(cliente, cambio); };
    (async () => {
      try {
        const c = await obtenerCliente();
        if (!c || !vivo) return;
        cliente = c;
        canal = c.channel(`pos-cierre-realtime-${sede}`)
          .on('postgres_changes', { event: '*', schema: 'public', table: 'ventas_facturas', filter: `sede_id=eq.${sede}` }, avisar)
          .on('postgres_changes', { event: '*', schema: 'public', table: 'ventas_pagos' }, avisar)
          .on('postgres_changes', { event: '*', schema: 'public', table: 'gastos_sede', filter: `sede_id=eq.${sede}` }, avisar)
          .subscribe();
      } catch (e) {
        console.warn('[Realtime Cierre] No se pudo abrir el canal:', e);
      }
    })();
    return () => {
      vivo = false;
      if (cliente && canal) Promise.resolve(cliente.removeChannel(canal)).catch(() => {});
    };
  }, [obtenerCliente, sede, fecha, zona, tasa]);
}
