// The main screen's notice: top right unless that covers a control (the
// header's buttons, the administration window's close), else the first
// free place.
import { useRef } from 'react';
import { AlertCircle, AlertTriangle, CheckCircle2, X } from 'lucide-react';
import { LUGARES, lugar, lugaresDesde, useLugarLibre } from './lugarLibre.js';

const TONOS = {
  exito: { Icono: CheckCircle2, fondo: 'bg-emerald-600', rol: 'status' },
  advertencia: { Icono: AlertTriangle, fondo: 'bg-amber-600', rol: 'status' },
  error: { Icono: AlertCircle, fondo: 'bg-red-600', rol: 'alert' },
};

const { derecha, arriba } = LUGARES;
const LUGARES_AVISO = lugaresDesde(lugar(derecha, arriba));

export default function AvisoPrincipal({ aviso, desvaneciendo, onCerrar }) {
  const ref = useRef(null);
  const estilo = useLugarLibre(ref, LUGARES_AVISO, { activo: Boolean(aviso), claves: [aviso] });
  if (!aviso) return null;
  const { ok, msg } = aviso;
  const tono = ok === 'advertencia' ? 'advertencia' : ok ? 'exito' : 'error';
  const { Icono, fondo, rol } = TONOS[tono];
  return (
    <div
      ref={ref}
      role={rol}
      data-tono={tono}
      style={estilo}
      className={`dialogo-entrada fixed top-4 right-4 z-[var(--capa-avisos)] flex max-w-md items-start gap-3 rounded-xl px-4 py-3 font-semibold text-white shadow-2xl transition-opacity duration-500 ${fondo} ${desvaneciendo ? 'opacity-0' : 'opacity-100'}`}
    >
      <Icono size={20} className="mt-0.5 shrink-0" />
      <span className="min-w-0 flex-1 break-words">{msg}</span>
      <button type="button" aria-label="Cerrar notificación" onClick={onCerrar} className="-m-2 flex size-11 shrink-0 items-center justify-center rounded hover:bg-white/20">
        <X size={16} />
      </button>
    </div>
  );
}
