// The count screen's tabs, and beside them the resync of the day's customers.
import { memo } from 'react';
import { RefreshCw } from 'lucide-react';
import PestanasCuadre from '../historial/PestanasCuadre.jsx';

function BarraPestanas({ pestana, cuantos, onPestana, onSincronizar }) {
  return (
    <div className="flex flex-wrap gap-2">
      <PestanasCuadre pestana={pestana} cuantos={cuantos} onPestana={onPestana} />
      <button
        type="button"
        disabled={!onSincronizar}
        onClick={onSincronizar}
        className="ml-auto inline-flex h-11 items-center gap-1.5 rounded-lg border border-borde px-3 text-sm font-semibold disabled:cursor-not-allowed disabled:opacity-40"
      >
        <RefreshCw size={16} aria-hidden="true" /> Sincronizar clientes del día
      </button>
    </div>
  );
}

export default memo(BarraPestanas);
