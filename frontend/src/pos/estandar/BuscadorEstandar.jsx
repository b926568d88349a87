// The layout's search bar: four buttons that focus the field, the field with
// its clear button, and the suggestions under it. The `data-tour` marks are
// the grid's, so the counter's guided tour finds this layout's own parts.
import { Barcode, Hash, LayoutGrid, Tag, X } from 'lucide-react';
import { dos } from '../venta/formato.js';

const BOTONES = [
  { titulo: 'Todos los productos (*)', Icono: LayoutGrid },
  { titulo: 'Código de barras', Icono: Barcode },
  { titulo: 'Código / SKU', Icono: Hash },
  { titulo: 'Categoría / Etiqueta', Icono: Tag },
];

export default function BuscadorEstandar({ campo, texto, onTexto, onTeclear, sugerencias, abierta, resaltado, onResaltar, onElegir }) {
  const enfocar = () => campo.current?.focus();
  return (
    <div className="relative">
      <div className="flex items-center gap-1.5 rounded-xl border border-[var(--e-borde)] bg-[var(--e-panel)] p-1.5">
        <span data-tour="pos-categorias" className="flex gap-1.5">
          {BOTONES.map(({ titulo, Icono }) => (
            <button key={titulo} type="button" title={titulo} aria-label={titulo} onClick={enfocar}
              className="min-h-11 min-w-11 rounded-lg text-[var(--e-suave)] hover:bg-[var(--e-cabecera)] hover:text-[var(--e-texto)]">
              <Icono size={18} className="mx-auto" />
            </button>
          ))}
        </span>
        <input ref={campo} data-tour="pos-buscador" autoFocus value={texto} onChange={(e) => onTexto(e.target.value)} onKeyDown={onTeclear}
          placeholder="Buscar producto por nombre o escanear código de barras..." aria-label="Buscar producto"
          aria-expanded={abierta} aria-controls="sugerencias-estandar" role="combobox" autoComplete="off"
          className="min-h-11 min-w-0 flex-1 rounded-lg border border-[var(--e-borde)] bg-[var(--e-fondo)] px-3 text-base text-[var(--e-texto)] outline-none focus:border-[var(--e-acento)]" />
        {texto && (
          <button type="button" title="Limpiar búsqueda" aria-label="Limpiar búsqueda" onClick={() => { onTexto(''); enfocar(); }}
            className="min-h-11 min-w-11 rounded-lg text-[var(--e-suave)] hover:text-[var(--e-texto)]"><X size={16} className="mx-auto" /></button>
        )}
      </div>
      {abierta && sugerencias.length > 0 && (
        <ul id="sugerencias-estandar" data-tour="pos-grid-productos" role="listbox" aria-label="Sugerencias"
          className="absolute right-0 left-0 z-20 mt-1 overflow-hidden rounded-xl border border-[var(--e-borde)] bg-[var(--e-panel)] shadow-xl">
          {sugerencias.map((p, i) => (
            <li key={p.producto_id ?? i} role="option" aria-selected={i === resaltado}
              onMouseEnter={() => onResaltar(i)} onMouseDown={(e) => e.preventDefault()} onClick={() => onElegir(p)}
              className={`flex cursor-pointer items-center justify-between gap-3 px-3 py-2 text-sm ${i === resaltado ? 'bg-[var(--e-seleccion)]' : ''}`}>
              <span className="min-w-0">
                <span className="block truncate font-semibold">{p.nombre}</span>
                {p.codigo_barras && <span className="text-xs text-[var(--e-suave)]">Cód: {p.codigo_barras}</span>}
              </span>
              <span className="shrink-0 font-bold">${dos(p.precio_venta)}</span>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
