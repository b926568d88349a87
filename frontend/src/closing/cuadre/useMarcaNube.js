// Whether the branch cloud answers the count screen: '' (no cloud for this
// screen), 'leyendo', 'en-linea', 'sin-respuesta' (asked, no answer within
// ESPERA_MARCA_NUBE_MS) or 'sin-conexion' (offline, or the read failed).
// The browser losing its network says so at once; back on it, `alVolver`
// reads the cloud again.
import { useCallback, useEffect, useEffectEvent, useRef, useState } from 'react';

// How long the cloud may take before the header says it is out of reach.
export const ESPERA_MARCA_NUBE_MS = 800;

export function useMarcaNube({ conSede, alVolver }) {
  const [nube, setNube] = useState('');
  const espera = useRef(null);
  // `vigente()`: whether the load that asked still stands when the wait ends.
  const marcarNube = useCallback((valor, vigente = () => true) => {
    clearTimeout(espera.current);
    setNube(valor);
    if (valor !== 'leyendo') return;
    espera.current = setTimeout(() => {
      if (vigente()) setNube((n) => (n === 'leyendo' ? 'sin-respuesta' : n));
    }, ESPERA_MARCA_NUBE_MS);
  }, []);
  useEffect(() => () => clearTimeout(espera.current), []);

  const volver = useEffectEvent(() => alVolver());
  useEffect(() => {
    if (!conSede) return undefined;
    const fuera = () => marcarNube('sin-conexion');
    const dentro = () => volver();
    window.addEventListener('offline', fuera);
    window.addEventListener('online', dentro);
    return () => {
      window.removeEventListener('offline', fuera);
      window.removeEventListener('online', dentro);
    };
  }, [conSede, marcarNube]);

  return { nube, marcarNube };
}
