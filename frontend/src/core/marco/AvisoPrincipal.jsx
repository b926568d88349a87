import { AlertCircle, CheckCircle2, X } from 'lucide-react';

export default function AvisoPrincipal({ aviso, desvaneciendo, onCerrar }) {
  if (!aviso) return null;
  const { ok, msg } = aviso;
  const Icono = ok ? CheckCircle2 : AlertCircle;
  return (
    <div
      role={ok ? 'status' : 'alert'}
      className={`dialogo-entrada fixed top-4 right-4 z-[var(--capa-avisos)] flex max-w-md items-start gap-3 rounded-xl px-4 py-3 font-semibold text-white shadow-2xl transition-opacity duration-500 ${ok ? 'bg-emerald-600' : 'bg-red-600'} ${desvaneciendo ? 'opacity-0' : 'opacity-100'}`}
    >
      <Icono size={20} className="mt-0.5 shrink-0" />
      <span className="min-w-0 flex-1 break-words">{msg}</span>
      <button type="button" aria-label="Cerrar notificación" onClick={onCerrar} className="shrink-0 rounded p-0.5 hover:bg-white/20">
        <X size={16} />
      </button>
    </div>
  );
}
