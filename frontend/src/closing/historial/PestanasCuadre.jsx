// The count screen's two tabs; the history's carries how many closings it lists.
import { ClipboardList, History } from 'lucide-react';

const PESTANA = 'inline-flex h-11 items-center gap-1.5 rounded-lg px-4 text-sm font-semibold';
const clase = (activa) => `${PESTANA} ${activa ? 'bg-indigo-600 text-white' : 'border border-borde'}`;

export default function PestanasCuadre({ pestana, cuantos, onPestana }) {
  return (
    <div role="tablist" className="flex gap-2">
      <button type="button" role="tab" aria-selected={pestana === 'arqueo'} onClick={() => onPestana('arqueo')} className={clase(pestana === 'arqueo')}>
        <ClipboardList size={16} aria-hidden="true" /> Arqueo Actual
      </button>
      <button type="button" role="tab" aria-selected={pestana === 'historial'} onClick={() => onPestana('historial')} className={clase(pestana === 'historial')}>
        <History size={16} aria-hidden="true" /> Historial de Cierres {cuantos > 0 && `(${cuantos})`}
      </button>
    </div>
  );
}
