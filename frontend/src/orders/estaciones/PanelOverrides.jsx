// Single products sent to another station than their category's.
import { ChevronDown, ChevronUp } from 'lucide-react';
import { memo, useCallback, useMemo, useRef, useState } from 'react';
import { coincideBusqueda } from '../../core/busqueda/busqueda.js';
import { textoHeredado } from './reglas.js';

export default function PanelOverrides({
  abierto, onAlternar, productos, categorias, estaciones, filtro, onFiltro, onAsignar,
}) {
  // Held here, so a key repaints the panel and not the station cards.
  const [busqueda, setBusqueda] = useState('');
  const visibles = useMemo(() => productos.filter((p) => coincideBusqueda(p.nombre, busqueda)), [productos, busqueda]);
  // One callback for every row, so a key in the search repaints only the
  // rows that come and go.
  const alAsignar = useRef(onAsignar);
  alAsignar.current = onAsignar;
  const asignar = useCallback((p, estacionId) => alAsignar.current(p, estacionId), []);
  return (
    <section className="rounded-xl border border-borde">
      <button type="button" aria-expanded={abierto} onClick={onAlternar} className="flex w-full items-center justify-between gap-2 p-4 text-left">
        <span>
          <span className="block font-semibold">Personalizar productos individuales (Overrides)</span>
          <span className="block text-xs text-suave">Configura excepciones: productos específicos que deben imprimirse en una estación diferente a la de su categoría.</span>
        </span>
        {abierto ? <ChevronUp size={18} /> : <ChevronDown size={18} />}
      </button>
      {abierto && (
        <div className="space-y-2 border-t border-borde p-4">
          <div className="flex flex-wrap gap-2">
            <input aria-label="Buscar producto" placeholder="Buscar producto..." value={busqueda} onChange={(ev) => setBusqueda(ev.target.value)} className="flex-1 rounded border border-borde bg-transparent px-2 py-1" />
            <select aria-label="Filtrar por categoría" value={filtro} onChange={(ev) => onFiltro(ev.target.value)} className="rounded border border-borde bg-transparent px-2 py-1">
              <option value="">Todas las categorías</option>
              {categorias.map((c) => <option key={c.id} value={c.id}>{c.nombre}</option>)}
            </select>
          </div>
          {productos.length === 0 ? (
            <p className="text-sm">No se encontraron productos en el catálogo.</p>
          ) : (
            <ul className="max-h-96 divide-y divide-borde overflow-y-auto">
              {visibles.map((p) => (
                <FilaProducto key={p.id} p={p} heredado={textoHeredado(p.categoria_id, categorias, estaciones)} estaciones={estaciones} onAsignar={asignar} />
              ))}
            </ul>
          )}
        </div>
      )}
    </section>
  );
}

const FilaProducto = memo(function FilaProducto({ p, heredado, estaciones, onAsignar }) {
  return (
    <li className="flex flex-wrap items-center justify-between gap-2 py-2">
      <span>
        <span className="block text-sm font-semibold">{p.nombre}</span>
        <span className="block text-xs text-suave">Categoría: {p.categoria_nombre || 'Sin Categoría'}</span>
      </span>
      <label className="flex items-center gap-1 text-xs">Destino:
        <select aria-label={`Destino de ${p.nombre}`} value={p.estacion_id || ''} onChange={(ev) => onAsignar(p, ev.target.value)}
          className={`rounded border px-1 py-1 ${p.estacion_id ? 'border-indigo-500 bg-indigo-500/10' : 'border-borde bg-transparent'}`}>
          <option value="">{heredado}</option>
          {estaciones.map((e) => <option key={e.id} value={e.id}>{e.es_principal ? `${e.nombre} (Principal)` : e.nombre}</option>)}
        </select>
      </label>
    </li>
  );
});
