// Runs one job at a time: `ocupado` while it runs; starting another meanwhile
// does nothing and gives OCUPADA.
import { useCallback, useRef, useState } from 'react';

export const OCUPADA = Object.freeze({ ok: false, ocupada: true });

export function useEnExclusiva() {
  const [ocupado, setOcupado] = useState(false);
  // Two clicks (or Enters) in one tick both see the old state: the ref sees the first.
  const enCurso = useRef(false);
  const enExclusiva = useCallback(async (trabajo) => {
    if (enCurso.current) return OCUPADA;
    enCurso.current = true;
    setOcupado(true);
    try {
      return await trabajo();
    } finally {
      enCurso.current = false;
      setOcupado(false);
    }
  }, []);
  return { ocupado, enExclusiva };
}
