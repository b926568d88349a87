// "Reimprimir Ticket", with its spinner while that closing prints.
import { Loader2, Printer } from 'lucide-react';

export default function BotonReimprimir({ imprimiendo, onReimprimir, className = '' }) {
  return (
    <button type="button" onClick={onReimprimir} disabled={imprimiendo}
      className={`inline-flex h-11 items-center gap-1.5 rounded-lg bg-slate-700 px-3 text-sm font-semibold text-white disabled:opacity-60 ${className}`}>
      {imprimiendo ? <Loader2 size={16} className="animate-spin" aria-hidden="true" /> : <Printer size={16} aria-hidden="true" />}
      Reimprimir Ticket
    </button>
  );
}
