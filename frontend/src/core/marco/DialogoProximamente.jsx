// A modal that stands where a dialog of a later module will go.
import { useEffect, useId } from 'react';
import { MARCA_CAPA } from './capas.js';
import { X } from 'lucide-react';

export default function DialogoProximamente({ abierto, titulo, onCerrar }) {
  const id = useId();
  useEffect(() => {
    if (!abierto) return undefined;
    const alTeclear = (e) => { if (e.key === 'Escape') onCerrar(); };
    window.addEventListener('keydown', alTeclear);
    return () => window.removeEventListener('keydown', alTeclear);
  }, [abierto, onCerrar]);
  if (!abierto) return null;
  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm" onClick={(e) => { if (e.target === e.currentTarget) onCerrar(); }}>
      <div role="dialog" aria-modal="true" aria-labelledby={id} className="dialogo-entrada relative w-full max-w-sm rounded-2xl border border-borde bg-panel p-6 text-center shadow-2xl">
        <button type="button" aria-label="Cerrar" onClick={onCerrar} className="absolute top-2 right-2 flex min-h-11 min-w-11 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto">
          <X size={18} />
        </button>
        <h2 id={id} className="text-lg font-bold">{titulo}</h2>
        <p className="mt-2 text-suave">Disponible próximamente</p>
      </div>
    </div>
  );
}
