// The left panel: the branch's debtors, searchable, one card each.
import { memo, useMemo } from 'react';
import { Search } from 'lucide-react';
import { dos, filtrarDeudores } from './calculos.js';

// One card; choosing another debtor repaints only the two cards whose
// state changed, not thousands.
const TarjetaDeudor = memo(function TarjetaDeudor({ d, activo, tasa, onElegir }) {
  const n = Number(d.total_facturas) || 0;
  return (
    <button
      type="button" onClick={() => onElegir(d)} aria-pressed={activo}
      className={`block min-h-11 w-full rounded-lg border p-3 text-left ${activo ? 'border-blue-500 bg-blue-500/15' : 'border-borde bg-panel'}`}
    >
      <span className="block truncate text-sm font-bold uppercase">{d.nombre_cliente}</span>
      <span className="block text-xs text-slate-500">
        {d.rif_cedula ? `CI/RIF: ${d.rif_cedula} • ` : ''}{n} {n === 1 ? 'factura' : 'facturas'}
      </span>
      <span className="mt-1 flex justify-between text-sm">
        <span className="font-bold text-red-600">${dos(d.monto_adeudado)}</span>
        <span className="text-slate-500">{dos(d.monto_adeudado * tasa)} Bs</span>
      </span>
    </button>
  );
});

// Cards go in groups, each skipped by the browser while out of sight: the
// watch for what comes into view then follows a few dozen groups on every
// frame instead of thousands of cards, and hit tests pass over the hidden ones.
const POR_GRUPO = 50;
const ALTO_TARJETA = 94; // a card and the gap after it

const GrupoDeudores = memo(function GrupoDeudores({ deudores, activo, tasa, onElegir }) {
  return (
    <div className="space-y-2 [content-visibility:auto]" style={{ containIntrinsicSize: `auto ${deudores.length * ALTO_TARJETA - 8}px` }}>
      {deudores.map((d) => (
        <TarjetaDeudor key={d.cliente_id} d={d} activo={activo === d.cliente_id} tasa={tasa} onElegir={onElegir} />
      ))}
    </div>
  );
});

function enGrupos(lista) {
  const grupos = [];
  for (let i = 0; i < lista.length; i += POR_GRUPO) grupos.push(lista.slice(i, i + POR_GRUPO));
  return grupos;
}

// Kept as it is while only the chosen debtor's debts change.
export default memo(function PanelDeudores({ deudores, busqueda, onBuscar, cargando, seleccionado, onElegir, tasa }) {
  const lista = useMemo(() => filtrarDeudores(deudores, busqueda), [deudores, busqueda]);
  const grupos = useMemo(() => enGrupos(lista), [lista]);
  const elegido = seleccionado?.cliente_id;
  return (
    <section aria-label="Clientes con deuda" className="flex min-h-0 w-80 shrink-0 flex-col rounded-xl border border-borde bg-panel">
      <h3 className="px-4 pt-3 text-sm font-bold">Clientes con Deuda ({lista.length})</h3>
      <label className="relative m-3 block">
        <Search className="pointer-events-none absolute left-3 top-3.5 h-4 w-4 text-slate-400" aria-hidden="true" />
        <input
          type="search" value={busqueda} onChange={(e) => onBuscar(e.target.value)}
          placeholder="Buscar cliente o RIF/CI..." aria-label="Buscar cliente"
          className="h-11 w-full rounded-lg border border-borde bg-transparent pl-9 pr-3 text-sm"
        />
      </label>
      <div className="min-h-0 flex-1 space-y-2 overflow-y-auto px-3 pb-3">
        {cargando && deudores.length === 0 && <p className="text-sm text-slate-500">Cargando clientes de la sede...</p>}
        {!(cargando && deudores.length === 0) && lista.length === 0 && (
          <p className="text-sm text-slate-500">No se encontraron clientes con deuda en esta sede.</p>
        )}
        {grupos.map((g, i) => (
          // Only the group that holds the chosen card is told which it is, so the others stay as they are.
          <GrupoDeudores key={i} deudores={g} activo={g.some((d) => d.cliente_id === elegido) ? elegido : null} tasa={tasa} onElegir={onElegir} />
        ))}
      </div>
    </section>
  );
});
