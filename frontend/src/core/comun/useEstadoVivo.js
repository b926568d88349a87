// State whose latest value a callback or an effect can read at any time,
// also one made by an earlier render. Every change goes through the setter,
// which applies it to the latest value (a function gets that value) and
// keeps the result beside the state, so nothing is written while rendering.
import { useCallback, useRef, useState } from 'react';

export function useEstadoVivo(inicial) {
  const [estado, setEstado] = useState(inicial);
  const vivo = useRef(estado);
  const poner = useCallback((cambio) => {
    const siguiente = typeof cambio === 'function' ? cambio(vivo.current) : cambio;
    if (Object.is(siguiente, vivo.current)) return;
    vivo.current = siguiente;
    setEstado(siguiente);
  }, []);
  const leer = useCallback(() => vivo.current, []);
  return [estado, poner, leer];
}
