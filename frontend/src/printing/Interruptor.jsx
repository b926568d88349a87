// An on/off setting: a small switch with its label at the right.
import { useId } from 'react';

export default function Interruptor({ etiqueta, activo, onCambio, disabled = false }) {
  const id = useId();
  return (
    <div className="flex items-center gap-3">
      <button
        type="button"
        role="switch"
        aria-checked={activo}
        aria-labelledby={id}
        disabled={disabled}
        onClick={() => onCambio(!activo)}
        className={`relative h-6 w-11 shrink-0 rounded-full transition-colors disabled:opacity-50 ${activo ? 'bg-indigo-600' : 'bg-zinc-600'}`}
      >
        <span className={`absolute top-0.5 left-0.5 h-5 w-5 rounded-full bg-white transition-transform ${activo ? 'translate-x-5' : ''}`} />
      </button>
      <span id={id} className="text-sm font-semibold">{etiqueta}</span>
    </div>
  );
}
