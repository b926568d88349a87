// The count's save button; its short label fits a narrow screen.
import { memo } from 'react';
import { Loader2, Save } from 'lucide-react';

function BotonGuardar({ onGuardar, guardando, bloqueado }) {
  return (
    <button type="button" aria-label="Guardar Verificación" onClick={onGuardar} disabled={guardando || bloqueado}
      className="ml-auto inline-flex h-12 items-center gap-2 rounded-lg bg-emerald-600 px-5 text-sm font-bold text-white disabled:cursor-not-allowed disabled:opacity-50">
      {guardando ? <Loader2 size={18} className="animate-spin" aria-hidden="true" /> : <Save size={18} aria-hidden="true" />}
      <span className="hidden sm:inline">Guardar Verificación</span>
      <span className="sm:hidden">Guardar</span>
    </button>
  );
}

export default memo(BotonGuardar);
