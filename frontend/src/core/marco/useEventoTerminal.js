// Follows one back-end event for the life of the screen, also when the bridge
// connects after the screen mounted.
import { useEffect, useRef } from 'react';

export function useEventoTerminal(nombre, alEvento, win = window) {
  const manejador = useRef(alEvento);
  manejador.current = alEvento;
  useEffect(() => {
    let quitar = null;
    const suscribir = () => {
      if (quitar || !win.tarvo?.eventos) return;
      quitar = win.tarvo.eventos.on(nombre, (datos) => manejador.current(datos));
    };
    suscribir();
    win.addEventListener('tarvo_puente_listo', suscribir);
    return () => {
      win.removeEventListener('tarvo_puente_listo', suscribir);
      quitar?.();
    };
  }, [nombre, win]);
}
