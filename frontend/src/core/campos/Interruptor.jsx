// An on/off setting: a switch with its label at the right. The track is
// drawn smaller than the 44 × 44 px the finger gets. `tamano` "normal"
// (a 44 × 24 track, for settings lists) or "compacto" (40 × 24, for a
// card's row; the target reaches past the row above and below).
import { useId } from 'react';

const TAMANOS = {
  normal: {
    caja: 'flex items-center gap-3',
    boton: '-mx-1.5 w-14',
    pista: 'w-11',
    apagada: 'bg-zinc-600',
    bola: 'top-0.5 left-0.5 h-5 w-5',
    corrida: 'translate-x-5',
  },
  compacto: {
    caja: 'inline-flex items-center gap-2',
    boton: '-my-2.5 w-11 disabled:cursor-not-allowed',
    pista: 'w-10',
    apagada: 'bg-zinc-400',
    bola: 'top-1 left-1 h-4 w-4',
    corrida: 'translate-x-4',
  },
};

export default function Interruptor({ etiqueta, activo, onCambio, disabled = false, tamano = 'normal' }) {
  const id = useId();
  const t = TAMANOS[tamano] ?? TAMANOS.normal;
  return (
    <span className={t.caja}>
      <button
        type="button"
        role="switch"
        aria-checked={activo}
        aria-labelledby={id}
        disabled={disabled}
        onClick={() => onCambio(!activo)}
        className={`${t.boton} flex h-11 shrink-0 items-center justify-center disabled:opacity-50`}
      >
        <span className={`relative h-6 ${t.pista} rounded-full transition-colors ${activo ? 'bg-indigo-600' : t.apagada}`}>
          <span className={`absolute ${t.bola} rounded-full bg-white transition-transform ${activo ? t.corrida : ''}`} />
        </span>
      </button>
      <span id={id} className="text-sm font-semibold">{etiqueta}</span>
    </span>
  );
}
