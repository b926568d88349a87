// The documents table: headings, the filter row, one line per shown sale.
import { memo } from 'react';
import { formatearFechaHora } from '../../core/fechas/index.js';
import { ANULADA, PAGADA_EN_MESA, dosDecimales, idCorto, metodosDe, tasaFila, tipoFila } from './historial.js';

const COLUMNAS = ['ID', 'Tipo', 'Usuario (Cajero)', 'Cliente', 'Fecha', 'Tipo de pago', 'Total Bs', 'Propina ($)', 'Total USD'];

const ESTILO_TIPO = {
  [ANULADA]: 'bg-red-500/15 text-red-400',
  [PAGADA_EN_MESA]: 'bg-amber-500/15 text-amber-400',
};

function Insignia({ children, clase = 'bg-indigo-500/15 text-indigo-300' }) {
  return <span className={`inline-block rounded-md px-2 py-0.5 text-xs font-semibold whitespace-nowrap ${clase}`}>{children}</span>;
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
      className={`cursor-pointer border-b border-borde/60 ${seleccionada ? 'bg-indigo-500/20' : 'hover:bg-elevado'}`}
    >
      <td className="px-3 py-2 font-mono text-xs">{idCorto(fila.id)}</td>
      <td className="px-3 py-2"><Insignia clase={ESTILO_TIPO[tipo] ?? 'bg-emerald-500/15 text-emerald-400'}>{tipo}</Insignia></td>
      <td className="px-3 py-2">{fila.cajero_nombre || 'Desconocido'}</td>
      <td className="px-3 py-2">{fila.nombre_eventual || 'Desconocido'}</td>
      <td className="px-3 py-2 whitespace-nowrap">{formatearFechaHora(fila.fecha_creacion, zona)}</td>
      <td className="px-3 py-2">
        <div className="flex flex-wrap gap-1">
          {metodos.length ? metodos.map((m, i) => <Insignia key={`${m}-${i}`}>{m}</Insignia>) : <Insignia clase="bg-zinc-500/20 text-suave">Pendiente</Insignia>}
        </div>
      </td>
      <td className="px-3 py-2 text-right tabular-nums">{dosDecimales((Number(fila.total) || 0) * tasaFila(fila, tasaActual))}</td>
      <td className="px-3 py-2 text-right tabular-nums">{propina > 0 ? `+${dosDecimales(propina)}` : '-'}</td>
      <td className="px-3 py-2 text-right tabular-nums">
        <div className="font-semibold">{dosDecimales(fila.total)}</div>
        {descuento > 0 && <div className="text-xs text-red-400">Desc. -{dosDecimales(descuento)}</div>}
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
      className="h-9 w-full min-w-24 rounded-lg border border-borde bg-pozo px-2 text-sm font-normal"
    />
  );
}

export default function TablaDocumentos({ lista, filas, filtros, onFiltro, onBuscar, seleccionId, tasaActual, zona, onElegir, onAbrir }) {
  return (
    <section aria-label="Documentos" className="min-h-0 flex-1 overflow-auto rounded-xl border border-borde">
      <table className="w-full text-left text-sm">
        <thead className="sticky top-0 z-10 bg-panel">
          <tr>{COLUMNAS.map((c) => <th key={c} scope="col" className="px-3 py-2 font-semibold whitespace-nowrap">{c}</th>)}</tr>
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
          ) : filas.map((f, i) => (
            <FilaDocumento
              key={`${f.id}-${i}`}
              fila={f}
              seleccionada={seleccionId != null && f.id === seleccionId}
              tasaActual={tasaActual}
              zona={zona}
              onElegir={onElegir}
              onAbrir={onAbrir}
            />
          ))}
        </tbody>
      </table>
    </section>
  );
}
