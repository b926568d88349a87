// The grid's search field with its clear and F3 buttons, and the category chips.
import { Search, X } from 'lucide-react';

export default function BarraBusqueda({ campo, texto, onTexto, onTeclear, onLimpiar, onBuscar, categorias, categoria, onCategoria }) {
  return (
    <div className="flex shrink-0 flex-col gap-2">
      <div className="flex items-center gap-2">
        <div className="relative flex-1">
          <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-suave" />
          <input
            ref={campo}
            data-tour="pos-buscador"
            type="text"
            autoComplete="off"
            placeholder="Buscar producto o escanear..."
            value={texto}
            onChange={(e) => onTexto(e.target.value)}
            onKeyDown={onTeclear}
            className="min-h-11 w-full rounded-xl border border-borde bg-pozo py-2.5 pr-12 pl-9 text-sm outline-none focus:border-indigo-500"
          />
          {texto && (
            <button type="button" aria-label="Limpiar búsqueda" title="Limpiar búsqueda" onClick={onLimpiar}
              className="min-h-11 min-w-11 absolute top-1/2 right-2 -translate-y-1/2 rounded p-1 text-suave hover:text-texto">
              <X size={14} />
            </button>
          )}
        </div>
        <button type="button" onClick={onBuscar} className="min-h-11 min-w-11 btn-tactile rounded-xl border border-borde bg-elevado px-3 py-2.5 text-sm font-semibold">
          F3 Buscar
        </button>
      </div>
      <div data-tour="pos-categorias" className="flex gap-2 overflow-x-auto pb-1" role="group" aria-label="Categorías">
        {categorias.map((c) => (
          <button key={c} type="button" aria-pressed={c === categoria} onClick={() => onCategoria(c)}
            className={`min-h-11 min-w-11 shrink-0 rounded-full px-3 py-1 text-xs font-semibold ${c === categoria ? 'bg-indigo-600 text-white' : 'border border-borde bg-elevado text-suave'}`}>
            {c}
          </button>
        ))}
      </div>
    </div>
  );
}
