// Follows one back-end event for the life of the screen, also when the bridge
// connects after the screen mounted.
import { useEffect, useRef } from 'react';
import { EVENTO_LISTO, puenteDe } from './puente.js';

export function useEventoTerminal(nombre, alEvento, win = window) {
  const manejador = useRef(alEvento);
  manejador.current = alEvento;
  useEffect(() => {
    let quitar = null;
    const suscribir = () => {
      if (!quitar) quitar = puenteDe(win).escuchar(nombre, (datos) => manejador.current(datos));
    };
    suscribir();
    win.addEventListener(EVENTO_LISTO, suscribir);
    return () => {
      win.removeEventListener(EVENTO_LISTO, suscribir);
      quitar?.();
    };
  }, [nombre, win]);
}
