// A branch that closes once a day and already closed this date: the count
// cannot be saved again here.
import { History, Lock } from 'lucide-react';

export default function BannerCierreGeneral({ cierre, fecha, onVerHistorial }) {
  return (
    <div role="status" className="flex flex-wrap items-center gap-3 rounded-lg border border-amber-400 bg-amber-50 px-4 py-2 text-amber-900">
      <Lock className="h-5 w-5 shrink-0" aria-hidden="true" />
      <div className="min-w-0 flex-1 text-sm">
        <p className="font-bold">Esta sede opera con Cierre General Diario y ya registró su cierre del {fecha}</p>
        <p>Para modificar este arqueo o evitar duplicados ({cierre?.turno || 'Cierre General'}), consúltalo en Historial o edítalo desde Tarvo Web.</p>
      </div>
      <button type="button" onClick={onVerHistorial}
        className="flex h-11 shrink-0 items-center gap-1 rounded-lg border border-amber-500 px-3 text-sm font-bold">
        <History className="h-4 w-4" aria-hidden="true" /> Ver en Historial
      </button>
    </div>
  );
}
