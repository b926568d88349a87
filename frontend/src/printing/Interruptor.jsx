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
        className="-mx-1.5 flex h-11 w-14 shrink-0 items-center justify-center disabled:opacity-50"
      >
        {/* The track is drawn smaller than the 44 px the finger gets. */}
        <span className={`relative h-6 w-11 rounded-full transition-colors ${activo ? 'bg-indigo-600' : 'bg-zinc-600'}`}>
          <span className={`absolute top-0.5 left-0.5 h-5 w-5 rounded-full bg-white transition-transform ${activo ? 'translate-x-5' : ''}`} />
        </span>
      </button>
      <span id={id} className="text-sm font-semibold">{etiqueta}</span>
    </div>
  );
}
