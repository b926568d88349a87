// "Búsqueda de Productos" (F3): the whole catalogue searched by the
// counter's matcher, with the selected product's pane. Enter takes a
// weighed label through the counter's code handling, else adds the
// selected result.
import { memo, useCallback, useEffect, useId, useMemo, useRef, useState } from 'react';
import { Search, X } from 'lucide-react';
import { MARCA_CAPA } from '../../core/marco/capas.js';
import { crearFiltro, TODOS } from '../venta/filtroCatalogo.js';
import { useEscapeCierra } from '../venta/useEscapeCierra.js';
import { alternativasDe, esCodigoPesado } from './similares.js';
import ListaResultados from './ListaResultados.jsx';
import PanelProducto from './PanelProducto.jsx';

export const PAUSA_FOCO_BUSQUEDA_MS = 100;

// Drawn again only when the selected product changes.
const PanelElegido = memo(PanelProducto);

function Contenido({ venta, onCerrar }) {
  const titulo = useId();
  const { estado, acciones, tasa } = venta;
  const [consulta, setConsulta] = useState('');
  const [seleccion, setSeleccion] = useState(0);
  const campo = useRef(null);
  const lista = useRef(null);
  const filtro = useMemo(() => crearFiltro(estado.catalogo), [estado.catalogo]);
  const resultados = filtro.filtrar(TODOS, consulta);
  const elegido = resultados[seleccion] ?? null;
  const alternativas = useMemo(() => (elegido ? alternativasDe(estado.catalogo, elegido) : []), [estado.catalogo, elegido]);

  // Until the field takes the focus, the keys typed land in it, in order:
  // a cashier types right after F3.
  useEffect(() => {
    const antesDelFoco = (e) => {
      if (document.activeElement === campo.current) return;
      if (e.key.length !== 1 || e.ctrlKey || e.metaKey || e.altKey) return;
      e.preventDefault();
      e.stopPropagation();
      setConsulta((c) => c + e.key);
      setSeleccion(0);
    };
    const soltar = () => window.removeEventListener('keydown', antesDelFoco, true);
    window.addEventListener('keydown', antesDelFoco, true);
    const t = setTimeout(() => { soltar(); campo.current?.focus(); }, PAUSA_FOCO_BUSQUEDA_MS);
    return () => { clearTimeout(t); soltar(); };
  }, []);
  useEscapeCierra(true, onCerrar);

  const agregarAhora = useRef(null);
  agregarAhora.current = (p) => {
    if (!p) return;
    setConsulta('');
    onCerrar();
    acciones.agregar(p);
  };
  const agregar = useCallback((p) => agregarAhora.current(p), []);
  const elegir = (i) => {
    setSeleccion(i);
    lista.current?.mostrar(i);
  };

  const alTeclear = (e) => {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      if (resultados.length === 0) return;
      const paso = e.key === 'ArrowDown' ? 1 : -1;
      elegir(Math.min(resultados.length - 1, Math.max(0, seleccion + paso)));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (esCodigoPesado(consulta) && acciones.aceptarCodigo(consulta)) {
        setConsulta('');
        onCerrar();
        return;
      }
      agregar(elegido);
    }
  };

  // No backdrop blur: the dialog covers the screen, and a blur behind it
  // would be redrawn with every key.
  return (
    <div {...MARCA_CAPA} className="fixed inset-0 z-[var(--capa-dialogo)] flex bg-black/70 p-2 sm:p-4">
      <div role="dialog" aria-modal="true" aria-labelledby={titulo} className="dialogo-entrada flex min-h-0 w-full flex-col gap-3 rounded-2xl border border-borde bg-panel p-4 shadow-2xl">
        <header className="flex items-center justify-between gap-2">
          <h2 id={titulo} className="flex items-center gap-2 text-lg font-bold"><Search size={18} /> Búsqueda de Productos</h2>
          <button type="button" aria-label="Cerrar" title="Cerrar" onClick={onCerrar} className="min-h-11 min-w-11 rounded-lg p-1.5 text-suave hover:bg-elevado hover:text-texto"><X size={18} /></button>
        </header>
        <input
          ref={campo}
          type="text"
          autoComplete="off"
          aria-label="Buscar producto"
          placeholder="Nombre, código de barras o grupo..."
          value={consulta}
          onChange={(e) => { setConsulta(e.target.value); setSeleccion(0); lista.current?.arriba(); }}
          onKeyDown={alTeclear}
          className="min-h-11 w-full rounded-xl border border-borde bg-pozo px-3 py-2.5 text-base outline-none focus:border-indigo-500"
        />
        <div className="flex min-h-0 flex-1 flex-col gap-3 md:flex-row">
          <div className="flex min-h-0 flex-1 flex-col rounded-2xl border border-borde">
            <ListaResultados ref={lista} productos={resultados} seleccion={seleccion} onElegir={elegir} onAgregar={agregar} />
          </div>
          <PanelElegido producto={elegido} alternativas={alternativas} tasa={tasa} onAgregar={agregar} />
        </div>
        <footer className="flex justify-end gap-2">
          <button type="button" onClick={onCerrar} className="min-h-11 min-w-11 rounded-xl border border-borde bg-elevado px-4 py-2 text-sm font-semibold">Cancelar</button>
          <button type="button" disabled={!elegido} onClick={() => agregar(elegido)} className="min-h-11 min-w-11 rounded-xl bg-indigo-600 px-4 py-2 text-sm font-bold text-white disabled:opacity-40">Agregar a la orden</button>
        </footer>
      </div>
    </div>
  );
}

export default function DialogoBusquedaProductos({ abierto, onCerrar, venta }) {
  if (!abierto || !venta) return null;
  return <Contenido venta={venta} onCerrar={onCerrar} />;
}
