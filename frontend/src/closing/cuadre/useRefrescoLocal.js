// One interval per mounted screen: every 8 s `refrescar` runs, never two at
// once; cleared when the screen closes.
import { useEffect, useEffectEvent } from 'react';

export const REFRESCO_MS = 8000;

export function useRefrescoLocal(refrescar, activo = true) {
  const alTick = useEffectEvent(() => refrescar());
  useEffect(() => {
    if (!activo) return undefined;
    let enCurso = false;
    const id = setInterval(async () => {
      if (enCurso) return;
      enCurso = true;
      try { await alTick(); } catch { /* the next tick tries again */ } finally { enCurso = false; }
    }, REFRESCO_MS);
    return () => clearInterval(id);
  }, [activo]);
}
