// The group tabs with the narrowing controls, and the chosen tab's cards.
import { Banknote, CreditCard, Search } from 'lucide-react';
import { dinero, plural } from './formato.js';

const PESTANAS = [
  { id: 'cajero', texto: 'Por Cajero (Caja)' },
  { id: 'mesero', texto: 'Por Mesero' },
  { id: 'metodo', texto: 'Por Método' },
];
const FILTROS = [
  { id: 'todos', texto: 'Todos' },
  { id: 'efectivo', texto: 'Efectivo' },
  { id: 'digital', texto: 'Digital' },
];

const segmento = (activo) => `h-11 px-3 text-sm font-semibold whitespace-nowrap ${activo ? 'bg-indigo-600 text-white' : 'text-suave'}`;

function TarjetaCajero({ g, seleccionado, onClick }) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-pressed={seleccionado}
      className={`min-h-11 rounded-xl border bg-panel p-3 text-left ${seleccionado ? 'border-indigo-500 ring-2 ring-indigo-500' : 'border-borde'}`}
    >
      <div className="flex items-center justify-between gap-2">
        <span className="truncate font-semibold">{g.nombre}</span>
        {g.mio && <span className="rounded bg-indigo-600 px-1.5 py-0.5 text-xs text-white">Tu caja</span>}
      </div>
      <p className="text-xs text-suave">{g.facturas} {plural(g.facturas, 'factura', 'facturas')}</p>
      <p className="text-lg font-bold tabular-nums">${dinero(g.usd)} <span className="text-xs font-normal text-suave">Bs {dinero(g.bs)}</span></p>
      <p className="text-xs text-suave">Efec: ${dinero(g.efectivo)} · Dig: ${dinero(g.digital)}</p>
    </button>
  );
}

function TarjetaMesero({ g }) {
  const uno = g.facturas === 1;
  return (
    <div className="rounded-xl border border-borde bg-panel p-3">
      <p className="truncate font-semibold">{g.nombre}</p>
      <p className="text-xs text-suave">{g.facturas} orden{uno ? '' : 'es'} atendida{uno ? '' : 's'}</p>
      <p className="text-lg font-bold tabular-nums">${dinero(g.usd)} <span className="text-xs font-normal text-suave">Bs {dinero(g.bs)}</span></p>
    </div>
  );
}

function TarjetaMetodo({ g }) {
  const Icono = g.efectivo ? Banknote : CreditCard;
  return (
    <div className="rounded-xl border border-borde bg-panel p-3">
      <p className="flex items-center gap-1.5 truncate font-semibold">
        <Icono size={16} aria-hidden="true" className={g.efectivo ? 'text-emerald-500' : 'text-sky-500'} />
        {g.nombre}
      </p>
      <p className="text-xs text-suave">{g.facturas} · {g.efectivo ? 'Efectivo' : 'Digital'}</p>
      <p className="text-lg font-bold tabular-nums">${dinero(g.usd)} <span className="text-xs font-normal text-suave">Bs {dinero(g.bs)}</span></p>
    </div>
  );
}

export default function GruposPropinas({
  pestana, onPestana, busqueda, onBusqueda, alcance, cajeros, cajero, onCajero, filtroCaja, onFiltroCaja,
  grupos, vacio,
}) {
  return (
    <section className="flex flex-col gap-2">
      <div className="flex flex-wrap items-center gap-2">
        <div role="tablist" className="flex overflow-hidden rounded-lg border border-borde">
          {PESTANAS.map((p) => (
            <button key={p.id} type="button" role="tab" aria-selected={pestana === p.id} className={segmento(pestana === p.id)} onClick={() => onPestana(p.id)}>
              {p.texto}
            </button>
          ))}
        </div>
        <label className="flex min-h-11 min-w-48 flex-1 items-center gap-2 rounded-lg border border-borde bg-pozo px-3">
          <Search size={16} aria-hidden="true" className="text-suave" />
          <input
            type="search"
            value={busqueda}
            onChange={(e) => onBusqueda(e.target.value)}
            placeholder="Buscar ticket, cliente, cajero o mesero..."
            className="h-11 w-full bg-transparent text-sm outline-none"
          />
        </label>
        {alcance === 'todos' && cajeros.length > 1 && (
          <select
            aria-label="Cajero"
            value={cajero}
            onChange={(e) => onCajero(e.target.value)}
            className="h-11 max-w-52 rounded-lg border border-borde bg-pozo px-2 text-sm"
          >
            <option value="">Todos los cajeros ({cajeros.length})</option>
            {cajeros.map((c) => <option key={c} value={c}>{c}</option>)}
          </select>
        )}
        <div role="group" aria-label="Efectivo o digital" className="flex overflow-hidden rounded-lg border border-borde">
          {FILTROS.map((f) => (
            <button key={f.id} type="button" aria-pressed={filtroCaja === f.id} className={segmento(filtroCaja === f.id)} onClick={() => onFiltroCaja(f.id)}>
              {f.texto}
            </button>
          ))}
        </div>
      </div>
      {vacio ? (
        <p className="rounded-xl border border-dashed border-borde p-4 text-center text-sm text-suave">
          No hay facturas con propina para los filtros seleccionados
        </p>
      ) : (
        <div className="grid max-h-44 grid-cols-4 gap-2 overflow-y-auto">
          {pestana === 'cajero' && grupos.map((g) => (
            <TarjetaCajero key={g.nombre} g={g} seleccionado={cajero !== '' && g.seleccionado} onClick={() => g.onClick?.()} />
          ))}
          {pestana === 'mesero' && grupos.map((g) => <TarjetaMesero key={g.nombre} g={g} />)}
          {pestana === 'metodo' && grupos.map((g) => <TarjetaMetodo key={g.nombre} g={g} />)}
        </div>
      )}
    </section>
  );
}
