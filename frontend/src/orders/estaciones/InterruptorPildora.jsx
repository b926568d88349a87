// The station cards' switch: a 40 × 24 pill with a 16 px knob, its label at
// the right. The finger's target around the pill is 44 px.
import { useId } from 'react';

export default function InterruptorPildora({ activo, onCambio, etiqueta, disabled = false }) {
  const id = useId();
  return (
    <span className="inline-flex items-center gap-2">
      <button
        type="button"
        role="switch"
        aria-checked={activo}
        aria-labelledby={id}
        disabled={disabled}
        onClick={() => onCambio(!activo)}
        className="-my-2.5 flex h-11 w-11 shrink-0 items-center justify-center disabled:cursor-not-allowed disabled:opacity-50"
      >
        <span className={`relative h-6 w-10 rounded-full transition-colors ${activo ? 'bg-indigo-600' : 'bg-zinc-400'}`}>
          <span className={`absolute top-1 left-1 h-4 w-4 rounded-full bg-white transition-transform ${activo ? 'translate-x-4' : ''}`} />
        </span>
      </button>
      <span id={id} className="text-sm font-semibold">{etiqueta}</span>
    </span>
  );
}
