// The branch's realtime channel on its sales, payments and expenses: each
// change calls `alCambio`, and so does each join, since what changed while
// the channel was away (or before it first joined) sent no event. Rebuilt
// only when the branch or the client change (`alCambio` reads the date, zone
// and rate as they are); let go when the screen closes. Failures stay quiet.
import { useEffect, useEffectEvent, useRef } from 'react';
import { sedeReal } from './lecturasNube.js';

export function useCanalCierre({ obtenerCliente, sede, alCambio }) {
  const avisarCambio = useEffectEvent((cliente, cambio) => alCambio(cliente, cambio));
  // The client hands back a channel of the same name until its removal
  // ends: a new one waits for the last one to be gone.
  const soltando = useRef(null);
  useEffect(() => {
    if (!sedeReal(sede)) return undefined;
    let vivo = true;
    let cliente = null;
    let canal = null;
    const avisar = (cambio) => { if (vivo) avisarCambio(cliente, cambio); };
    const abrir = async () => {
      try {
        const c = await obtenerCliente();
        if (!c || !vivo) return;
        cliente = c;
        canal = c.channel(`pos-cierre-realtime-${sede}`)
          .on('postgres_changes', { event: '*', schema: 'public', table: 'ventas_facturas', filter: `sede_id=eq.${sede}` }, avisar)
          .on('postgres_changes', { event: '*', schema: 'public', table: 'ventas_pagos' }, avisar)
          .on('postgres_changes', { event: '*', schema: 'public', table: 'gastos_sede', filter: `sede_id=eq.${sede}` }, avisar)
          .subscribe((estado) => { if (estado === 'SUBSCRIBED') avisar({ eventType: estado }); });
      } catch (e) {
        console.warn('[Realtime Cierre] No se pudo abrir el canal:', e);
      }
    };
    (soltando.current ?? Promise.resolve()).then(abrir);
    return () => {
      vivo = false;
      if (!cliente || !canal) return;
      const fin = Promise.resolve(cliente.removeChannel(canal)).catch(() => {}).then(() => {
        if (soltando.current === fin) soltando.current = null;
      });
      soltando.current = fin;
    };
  }, [obtenerCliente, sede]);
}
