// The dimmed layer and panel the three sale dialogs share.
import { useId } from 'react';
import { X } from 'lucide-react';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import { useEscapeCierra } from '../venta/useEscapeCierra.js';

export default function Capa({ titulo, subtitulo, onCerrar, ancho = 'max-w-lg', children, pie }) {
  const idTitulo = useId();
  useEscapeCierra(true, onCerrar);
  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm" onClick={(e) => { if (e.target === e.currentTarget) onCerrar(); }}>
      <div role="dialog" aria-modal="true" aria-labelledby={idTitulo} className={`dialogo-entrada relative flex max-h-[92vh] w-full ${ancho} flex-col rounded-2xl border border-borde bg-panel shadow-2xl`}>
        <header className="border-b border-borde px-6 py-4 pr-12">
          <h2 id={idTitulo} className="text-lg font-bold">{titulo}</h2>
          {subtitulo && <p className="text-sm text-suave">{subtitulo}</p>}
          <button type="button" aria-label="Cerrar" onClick={onCerrar} className="absolute top-2 right-2 flex min-h-11 min-w-11 items-center justify-center rounded-lg text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        </header>
        <div className="min-h-0 flex-1 overflow-auto px-6 py-4">{children}</div>
        {pie && <footer className="flex flex-wrap items-center justify-end gap-2 border-t border-borde px-6 py-3">{pie}</footer>}
      </div>
    </div>
  );
}
