// The toasts, bottom right unless that covers a control, newest last. Only
// the toasts themselves take clicks.
import { useRef } from 'react';
import { AlertCircle, CheckCircle2, Info, Loader2, X } from 'lucide-react';
import { lugaresDesde, useLugarLibre } from '../marco/lugarLibre.js';

const ASPECTO = {
  success: { Icono: CheckCircle2, clase: 'border-emerald-500/60 text-emerald-400' },
  error: { Icono: AlertCircle, clase: 'border-red-500/60 text-red-400' },
  info: { Icono: Info, clase: 'border-indigo-500/60 text-indigo-400' },
  loading: { Icono: Loader2, clase: 'border-indigo-500/60 text-indigo-400' },
};

const LUGARES = lugaresDesde();

export default function ListaToasts({ toasts, onDismiss }) {
  const ref = useRef(null);
  const hay = Boolean(toasts?.length);
  const lugar = useLugarLibre(ref, LUGARES, { activo: hay, claves: [toasts] });
  if (!hay) return null;
  return (
    <div ref={ref} style={lugar} data-testid="lista-toasts" className="pointer-events-none fixed right-4 bottom-4 z-[var(--capa-avisos)] flex w-80 max-w-[calc(100vw-2rem)] flex-col gap-2" aria-live="polite">
      {toasts.map((t) => {
        const { Icono, clase } = ASPECTO[t.type] || ASPECTO.info;
        return (
          <div
            key={t.id}
            role={t.type === 'error' ? 'alert' : 'status'}
            className={`pointer-events-auto flex items-start gap-3 rounded-xl border bg-elevado p-3 shadow-xl ${clase}`}
          >
            <Icono size={18} className={`mt-0.5 shrink-0 ${t.type === 'loading' ? 'animate-spin' : ''}`} />
            <p className="min-w-0 flex-1 text-sm break-words text-texto">{t.message}</p>
            {t.type !== 'loading' && (
              <button type="button" aria-label="Cerrar aviso" onClick={() => onDismiss(t.id)} className="-m-2 flex size-11 shrink-0 items-center justify-center rounded text-suave hover:text-texto">
                <X size={16} />
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
}
