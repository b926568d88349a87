// One line near the top while the back end does not answer (or refuses this
// page's secret). It takes no clicks, so whatever lies under it stays
// usable, and it moves off an open dialog's edge.
import { useEffect, useRef, useState } from 'react';
import { WifiOff } from 'lucide-react';
import { EVENTO_CONEXION, TEXTO_SECRETO_RECHAZADO, secretoRechazado, sinConexion } from './puente.js';
import { LUGARES, lugar, useLugarLibre } from '../marco/lugarLibre.js';

const estado = (win) => (secretoRechazado(win) ? 'rechazado' : sinConexion(win) ? 'caida' : null);

export function useSinConexion(win = window) {
  const [caida, setCaida] = useState(() => estado(win));
  useEffect(() => {
    const alCambiar = () => setCaida(estado(win));
    win.addEventListener(EVENTO_CONEXION, alCambiar);
    alCambiar();
    return () => win.removeEventListener(EVENTO_CONEXION, alCambiar);
  }, [win]);
  return caida;
}

// Below the header; over the backdrop above a dialog that reaches it; at
// the bottom when the dialog starts at the top.
const { centro, abajo } = LUGARES;
const LUGARES_LINEA = [lugar(centro, () => 64), lugar(centro, () => 8), lugar(centro, abajo)];

export default function LineaConexion() {
  const caida = useSinConexion();
  const ref = useRef(null);
  const estilo = useLugarLibre(ref, LUGARES_LINEA, { activo: Boolean(caida), conDialogos: true, claves: [caida] });
  if (!caida) return null;
  return (
    <p
      ref={ref}
      role="status"
      style={estilo}
      className="pointer-events-none fixed inset-x-0 top-16 z-[var(--capa-avisos)] mx-auto flex w-fit max-w-[calc(100vw-2rem)] items-center gap-2 rounded-full border border-amber-500/60 bg-amber-950/90 px-4 py-1.5 text-sm font-semibold text-amber-200 shadow-lg"
    >
      <WifiOff size={16} aria-hidden="true" className="shrink-0" />
      {caida === 'rechazado' ? TEXTO_SECRETO_RECHAZADO : 'Sin conexión con el terminal. Reintentando…'}
    </p>
  );
}
