// Whether the back end is ready, driven by the bridge's ready event; and a
// bounded wait for it, for start-up steps that go on without it.
import { useEffect, useState } from 'react';
import { EVENTO_LISTO, puenteDe } from './puente.js';

export function usePuenteListo(win = window) {
  const [listo, setListo] = useState(() => puenteDe(win).conectado());
  useEffect(() => {
    if (listo) return undefined;
    const alListo = () => setListo(true);
    win.addEventListener(EVENTO_LISTO, alListo);
    // It may have connected between the render and this effect.
    if (puenteDe(win).conectado()) setListo(true);
    return () => win.removeEventListener(EVENTO_LISTO, alListo);
  }, [listo, win]);
  return listo;
}

// True once the back end is ready, or once `intentos` pauses of `pausaMs`
// have passed without it.
export function useEsperaPuente({ intentos, pausaMs }, win = window) {
  const listo = usePuenteListo(win);
  const [agotada, setAgotada] = useState(false);
  useEffect(() => {
    if (listo) return undefined;
    const limite = setTimeout(() => setAgotada(true), intentos * pausaMs);
    return () => clearTimeout(limite);
  }, [listo, intentos, pausaMs]);
  return listo || agotada;
}
