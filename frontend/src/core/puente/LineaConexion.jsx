// One line at the top while the back end does not answer. It takes no
// clicks, so whatever lies under it stays usable.
import { useEffect, useState } from 'react';
import { WifiOff } from 'lucide-react';
import { EVENTO_CONEXION, sinConexion } from './puente.js';

export function useSinConexion(win = window) {
  const [caida, setCaida] = useState(() => sinConexion(win));
  useEffect(() => {
    const alCambiar = () => setCaida(sinConexion(win));
    win.addEventListener(EVENTO_CONEXION, alCambiar);
    alCambiar();
    return () => win.removeEventListener(EVENTO_CONEXION, alCambiar);
  }, [win]);
  return caida;
}

export default function LineaConexion() {
  const caida = useSinConexion();
  if (!caida) return null;
  return (
    <div className="pointer-events-none fixed inset-x-0 top-16 z-[var(--capa-avisos)] flex justify-center px-4">
      <p role="status" className="flex items-center gap-2 rounded-full border border-amber-500/60 bg-amber-950/90 px-4 py-1.5 text-sm font-semibold text-amber-200 shadow-lg">
        <WifiOff size={16} aria-hidden="true" className="shrink-0" />
        Sin conexión con el terminal. Reintentando…
      </p>
    </div>
  );
}
