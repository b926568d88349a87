// Five minutes without mouse, keys, clicks or touch put the terminal into
// rest mode; the next input wakes it. Each change is reported once.
import { useEffect } from 'react';

export const INACTIVIDAD_MS = 300_000;
const EVENTOS = ['mousemove', 'keydown', 'click', 'touchstart'];

export function useDetectorInactividad(fijarReposo, esperaMs = INACTIVIDAD_MS) {
  useEffect(() => {
    let enReposo = false;
    let timer = null;
    const avisar = (on) => { Promise.resolve(fijarReposo(on)).catch(() => {}); };
    const reiniciar = () => {
      clearTimeout(timer);
      timer = setTimeout(() => { enReposo = true; avisar(true); }, esperaMs);
    };
    const actividad = () => {
      if (enReposo) { enReposo = false; avisar(false); }
      reiniciar();
    };
    EVENTOS.forEach((ev) => window.addEventListener(ev, actividad, { passive: true }));
    reiniciar();
    return () => {
      clearTimeout(timer);
      EVENTOS.forEach((ev) => window.removeEventListener(ev, actividad));
    };
  }, [fijarReposo, esperaMs]);
}
