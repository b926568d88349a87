// The back-office screens' line for a cloud out of reach: what is shown
// comes from this till, and the cloud's part follows when it answers.
import { CloudOff } from 'lucide-react';
import { ALCANCE } from './alcanceNube.js';

export const TEXTO_NUBE_FUERA = 'Sin conexión con la nube: se muestra lo guardado en esta caja. Lo que venga de la nube se completará cuando responda.';

export default function AvisoNube({ alcance, texto = TEXTO_NUBE_FUERA, className = '' }) {
  if (alcance !== ALCANCE.fuera) return null;
  return (
    <p role="status" className={`flex items-center gap-2 rounded-lg border border-amber-500/50 bg-amber-500/15 px-3 py-2 text-sm text-amber-600 ${className}`}>
      <CloudOff size={16} className="shrink-0" aria-hidden="true" />
      <span>{texto}</span>
    </p>
  );
}
