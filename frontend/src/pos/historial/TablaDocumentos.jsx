// The documents table: headings, the filter row, one line per shown sale.
import { memo, useEffect, useRef, useState } from 'react';
import { formatearFechaHora } from '../../core/fechas/index.js';
import { ANULADA, PAGADA_EN_MESA, dosDecimales, idCorto, metodosDe, tasaFila, tipoFila } from './historial.js';
import { textoBs } from '../../core/texto/bolivares.js';

const COLUMNAS = ['ID', 'Tipo', 'Usuario (Cajero)', 'Cliente', 'Fecha', 'Tipo de pago', 'Total Bs', 'Propina ($)', 'Total USD'];

// 61.5 rem in all: at 1024 × 768 the time, number, customer, method and
// totals fit the area; long texts are cut with their full text as title.
const ANCHOS = ['5.5rem', '5.5rem', '5.5rem', '8rem', '9.5rem', '8rem', '7.5rem', '5.5rem', '6.5rem'];

const ESTILO_TIPO = {
  [ANULADA]: 'bg-red-500/15 text-red-400',
  [PAGADA_EN_MESA]: 'bg-amber-500/15 text-amber-400',
};

function Insignia({ children, clase = 'bg-indigo-500/15 text-indigo-300' }) {
  return <span title={children} className={`inline-block max-w-full truncate rounded-md px-2 py-0.5 text-xs font-semibold whitespace-nowrap ${clase}`}>{children}</span>;
}

const FilaDocumento = memo(function FilaDocumento({ fila, seleccionada, tasaActual, zona, onElegir, onAbrir }) {
  const tipo = tipoFila(fila);
  const metodos = metodosDe(fila);
  const descuento = Number(fila.descuento) || 0;
  const propina = Number(fila.propina) || 0;
  return (
    <tr
      aria-selected={seleccionada}
      onClick={() => onElegir(fila)}
      onDoubleClick={() => onAbrir(fila)}
      style={{ height: ALTO_FILA }}
      className={`cursor-pointer border-b border-borde/60 ${seleccionada ? 'bg-indigo-500/20' : 'hover:bg-elevado'}`}
    >
      <td className="px-2 py-2 font-mono text-xs">{idCorto(fila.id)}</td>
      <td className="px-2 py-2"><Insignia clase={ESTILO_TIPO[tipo] ?? 'bg-emerald-500/15 text-emerald-400'}>{tipo}</Insignia></td>
      <td className="truncate px-2 py-2" title={fila.cajero_nombre || 'Desconocido'}>{fila.cajero_nombre || 'Desconocido'}</td>
      <td className="truncate px-2 py-2" title={fila.nombre_eventual || 'Desconocido'}>{fila.nombre_eventual || 'Desconocido'}</td>
      <td className="truncate px-2 py-2 text-xs whitespace-nowrap">{formatearFechaHora(fila.fecha_creacion, zona)}</td>
      <td className="px-2 py-2">
        <div className="flex gap-1 overflow-hidden" title={metodos.join(', ')}>
          {metodos.length ? metodos.map((m, i) => <Insignia key={`${m}-${i}`}>{m}</Insignia>) : <Insignia clase="bg-zinc-500/20 text-suave">Pendiente</Insignia>}
        </div>
      </td>
      <td className="truncate px-2 py-2 text-right tabular-nums">{textoBs(fila.total, tasaFila(fila, tasaActual))}</td>
      <td className="px-2 py-2 text-right tabular-nums">{propina > 0 ? `+${dosDecimales(propina)}` : '-'}</td>
      <td className="px-2 py-0 text-right leading-tight tabular-nums">
        <div className="font-semibold">{dosDecimales(fila.total)}</div>
        {descuento > 0 && <div className="text-[11px] text-red-400">Desc. -{dosDecimales(descuento)}</div>}
      </td>
    </tr>
  );
});

function Filtro({ etiqueta, placeholder, valor, onCambio, onEnter }) {
  return (
    <input
      aria-label={etiqueta}
      placeholder={placeholder}
      value={valor}
      onChange={(e) => onCambio(e.target.value)}
      onKeyDown={(e) => { if (e.key === 'Enter') onEnter?.(e.currentTarget.value); }}
      className="h-11 w-full min-w-0 rounded-lg border border-borde bg-pozo px-2 text-sm font-normal"
    />
  );
}

// Rows are one line high, so only those near the view are drawn and the
// rest is blank space of the same height: a keystroke in a filter over a
// thousand sales lays out a screenful, not every row.
const ALTO_FILA = 41;
const MARGEN_FILAS = 12;

function useVentana(total) {
  const caja = useRef(null);
  const [vista, setVista] = useState({ arriba: 0, alto: 0 });
  useEffect(() => {
    const el = caja.current;
    if (!el) return undefined;
    const medir = () => setVista({ arriba: el.scrollTop, alto: el.clientHeight });
    medir();
    el.addEventListener('scroll', medir, { passive: true });
    const observador = typeof ResizeObserver === 'function' ? new ResizeObserver(medir) : null;
    observador?.observe(el);
    return () => { el.removeEventListener('scroll', medir); observador?.disconnect(); };
  }, []);
  // Before the first measure (and where nothing is laid out) a generous screenful.
  const alto = vista.alto || ALTO_FILA * 40;
  const desde = Math.max(0, Math.floor(vista.arriba / ALTO_FILA) - MARGEN_FILAS);
  const hasta = Math.min(total, Math.ceil((vista.arriba + alto) / ALTO_FILA) + MARGEN_FILAS);
  return { caja, desde, hasta };
}

function Relleno({ filas }) {
  return filas > 0 ? <tr aria-hidden="true" style={{ height: filas * ALTO_FILA }}><td colSpan={COLUMNAS.length} /></tr> : null;
}

export default function TablaDocumentos({ lista, filas, filtros, onFiltro, onBuscar, seleccionId, tasaActual, zona, onElegir, onAbrir }) {
  const { caja, desde, hasta } = useVentana(filas.length);
  return (
    <section ref={caja} aria-label="Documentos" className="min-h-0 flex-1 overflow-auto rounded-xl border border-borde">
      <table className="w-full table-fixed text-left text-sm">
        <colgroup>{ANCHOS.map((a, i) => <col key={i} style={{ width: a }} />)}</colgroup>
        <thead className="sticky top-0 z-10 bg-panel">
          <tr>{COLUMNAS.map((c) => <th key={c} scope="col" title={c} className="truncate px-2 py-2 font-semibold whitespace-nowrap">{c}</th>)}</tr>
          <tr>
            <th className="px-2 pb-2"><Filtro etiqueta="Filtro de ID" placeholder="Filtrar ID / Buscar..." valor={filtros.id} onCambio={(v) => onFiltro('id', v)} onEnter={onBuscar} /></th>
            <th />
            <th className="px-2 pb-2"><Filtro etiqueta="Filtro de usuario" placeholder="Buscar usuario..." valor={filtros.usuario} onCambio={(v) => onFiltro('usuario', v)} /></th>
            <th className="px-2 pb-2"><Filtro etiqueta="Filtro de cliente" placeholder="Buscar cliente..." valor={filtros.cliente} onCambio={(v) => onFiltro('cliente', v)} onEnter={onBuscar} /></th>
            <th />
            <th className="px-2 pb-2"><Filtro etiqueta="Filtro de método" placeholder="Método..." valor={filtros.metodo} onCambio={(v) => onFiltro('metodo', v)} /></th>
            <th />
            <th />
            <th />
          </tr>
        </thead>
        <tbody>
          {lista.length === 0 ? (
            <tr><td colSpan={COLUMNAS.length} className="px-3 py-10 text-center text-suave">Sin documentos en este período</td></tr>
          ) : [
            <Relleno key="antes" filas={desde} />,
            ...filas.slice(desde, hasta).map((f, k) => (
            <FilaDocumento
              key={`${f.id}-${desde + k}`}
              fila={f}
              seleccionada={seleccionId != null && f.id === seleccionId}
              tasaActual={tasaActual}
              zona={zona}
              onElegir={onElegir}
              onAbrir={onAbrir}
            />
            )),
            <Relleno key="despues" filas={filas.length - hasta} />,
          ]}
        </tbody>
      </table>
    </section>
  );
}
