// The main screen's notice: 4.5 s on screen, then 0.5 s fading out. Every
// new message starts its life again. `ok`: true (success), false (error) or
// 'advertencia' (a warning: nothing failed, nothing was done either).
import { useCallback, useEffect, useRef, useState } from 'react';

export const VIDA_AVISO_MS = 4500;
export const DESVANECER_AVISO_MS = 500;

export function useAvisoPrincipal() {
  const [aviso, setAviso] = useState(null);
  const [desvaneciendo, setDesvaneciendo] = useState(false);
  const timers = useRef([]);

  const parar = () => { timers.current.forEach(clearTimeout); timers.current = []; };

  const mostrarAviso = useCallback((ok, msg) => {
    parar();
    setAviso({ ok: ok === 'advertencia' ? 'advertencia' : Boolean(ok), msg });
    setDesvaneciendo(false);
    timers.current = [
      setTimeout(() => setDesvaneciendo(true), VIDA_AVISO_MS),
      setTimeout(() => { setAviso(null); setDesvaneciendo(false); }, VIDA_AVISO_MS + DESVANECER_AVISO_MS),
    ];
  }, []);

  const cerrarAviso = useCallback(() => { parar(); setAviso(null); setDesvaneciendo(false); }, []);

  useEffect(() => parar, []);

  return { aviso, desvaneciendo, mostrarAviso, cerrarAviso };
}
