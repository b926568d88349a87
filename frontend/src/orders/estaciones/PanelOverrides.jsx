// Single products sent to another station than their category's.
import { ChevronDown, ChevronUp } from 'lucide-react';
import { memo, useCallback, useMemo, useRef, useState } from 'react';
import { normalizarBusqueda } from '../../core/busqueda/busqueda.js';
import VentanaFilas from '../../pos/busqueda/VentanaFilas.jsx';
import { textoHeredado } from './reglas.js';

// Each row keeps one line per text, so every row has the same height and
// only the rows in sight are drawn.
const ALTO_FILA = 56;

export default function PanelOverrides({
  abierto, onAlternar, productos, categorias, estaciones, filtro, onFiltro, onAsignar,
}) {
  // Held here, so a key repaints the panel and not the station cards.
  const [busqueda, setBusqueda] = useState('');
  // Names folded once per list, not once per key.
  const doblados = useMemo(() => productos.map((p) => normalizarBusqueda(p.nombre)), [productos]);
  const visibles = useMemo(() => {
    const q = normalizarBusqueda(busqueda);
    return q === '' ? productos : productos.filter((_, i) => doblados[i].includes(q));
  }, [productos, doblados, busqueda]);
  // Rows are keyed by their place in the list, so a key in the search
  // rewrites the rows in sight instead of building them again.
  const lugares = useMemo(() => new Map(visibles.map((p, i) => [p, i])), [visibles]);
  const clave = useCallback((p) => lugares.get(p), [lugares]);
  const opciones = useMemo(() => estaciones.map((e) => <option key={e.id} value={e.id}>{e.es_principal ? `${e.nombre} (Principal)` : e.nombre}</option>), [estaciones]);
  // One callback for every row, so a row whose product stays in its place
  // is not drawn again.
  const alAsignar = useRef(onAsignar);
  alAsignar.current = onAsignar;
  const asignar = useCallback((p, estacionId) => alAsignar.current(p, estacionId), []);
  const fila = (p) => <FilaProducto p={p} heredado={textoHeredado(p.categoria_id, categorias, estaciones)} opciones={opciones} onAsignar={asignar} />;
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
            <VentanaFilas elementos={visibles} altoFila={ALTO_FILA} clave={clave} fila={fila} className="max-h-96" />
          )}
        </div>
      )}
    </section>
  );
}

// A row's selector holds only its chosen station until it is reached, so a
// key in the search lays out a handful of one-option selectors.
const FilaProducto = memo(function FilaProducto({ p, heredado, opciones, onAsignar }) {
  const [lleno, setLleno] = useState(false);
  const llenar = () => setLleno(true);
  const elegida = opciones.find((o) => o.props.value === p.estacion_id);
  return (
    <div className="flex h-full items-center justify-between gap-2 border-b border-borde">
      <span className="min-w-0">
        <span className="block truncate text-sm font-semibold">{p.nombre}</span>
        <span className="block truncate text-xs text-suave">Categoría: {p.categoria_nombre || 'Sin Categoría'}</span>
      </span>
      <label className="flex shrink-0 items-center gap-1 text-xs">Destino:
        <select aria-label={`Destino de ${p.nombre}`} value={p.estacion_id || ''} onChange={(ev) => onAsignar(p, ev.target.value)}
          onFocus={llenar} onPointerDown={llenar} onMouseDown={llenar}
          className={`rounded border px-1 py-1 ${p.estacion_id ? 'border-indigo-500 bg-indigo-500/10' : 'border-borde bg-transparent'}`}>
          <option value="">{heredado}</option>
          {lleno ? opciones : elegida}
        </select>
      </label>
    </div>
  );
});
