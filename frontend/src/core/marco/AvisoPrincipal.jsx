import { AlertCircle, AlertTriangle, CheckCircle2, X } from 'lucide-react';

const TONOS = {
  exito: { Icono: CheckCircle2, fondo: 'bg-emerald-600', rol: 'status' },
  advertencia: { Icono: AlertTriangle, fondo: 'bg-amber-600', rol: 'status' },
  error: { Icono: AlertCircle, fondo: 'bg-red-600', rol: 'alert' },
};

export default function AvisoPrincipal({ aviso, desvaneciendo, onCerrar }) {
  if (!aviso) return null;
  const { ok, msg } = aviso;
  const tono = ok === 'advertencia' ? 'advertencia' : ok ? 'exito' : 'error';
  const { Icono, fondo, rol } = TONOS[tono];
  return (
    <div
      role={rol}
      data-tono={tono}
      className={`dialogo-entrada fixed top-4 right-4 z-[var(--capa-avisos)] flex max-w-md items-start gap-3 rounded-xl px-4 py-3 font-semibold text-white shadow-2xl transition-opacity duration-500 ${fondo} ${desvaneciendo ? 'opacity-0' : 'opacity-100'}`}
    >
      <Icono size={20} className="mt-0.5 shrink-0" />
      <span className="min-w-0 flex-1 break-words">{msg}</span>
      <button type="button" aria-label="Cerrar notificación" onClick={onCerrar} className="shrink-0 rounded p-0.5 hover:bg-white/20">
        <X size={16} />
      </button>
    </div>
  );
}
