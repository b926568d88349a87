// The tips screen's header: source, scope, period, presets, reload, exit.
import { LogOut, RefreshCw } from 'lucide-react';
import { SelectorPeriodo } from '../../core/fechas/index.js';

const BOTON = 'inline-flex h-11 min-w-11 items-center justify-center gap-1.5 rounded-lg border border-borde px-3 text-sm font-semibold whitespace-nowrap disabled:cursor-not-allowed disabled:opacity-40';

function Alternar({ etiqueta, opciones, valor, onCambio }) {
  return (
    <div role="group" aria-label={etiqueta} className="flex overflow-hidden rounded-lg border border-borde">
      {opciones.map((o) => (
        <button
          key={o.id}
          type="button"
          title={o.pista}
          aria-pressed={valor === o.id}
          onClick={() => onCambio(o.id)}
          className={`h-11 px-3 text-sm font-semibold whitespace-nowrap ${valor === o.id ? 'bg-indigo-600 text-white' : 'text-suave'}`}
        >
          {o.texto}
        </button>
      ))}
    </div>
  );
}

export default function CabeceraPropinas({
  fuente, onFuente, conUsuario, alcance, onAlcance, nombreActivo, desde, hasta, onFechas, presets, cargando,
  onActualizar, onSalir,
}) {
  return (
    <header className="flex flex-wrap items-center gap-2 border-b border-borde bg-panel px-4 py-2">
      <h2 data-tour="propinas-titulo" className="mr-1 text-xl font-bold">Propinas en Caja</h2>
      <Alternar
        etiqueta="Origen"
        valor={fuente}
        onCambio={onFuente}
        opciones={[
          { id: 'local', texto: 'Esta Caja', pista: 'Lee únicamente las ventas cobradas en esta caja' },
          { id: 'sede', texto: 'Todas las cajas', pista: 'Consulta todas las cajas de la sede sin límite de 1,000 facturas' },
        ]}
      />
      {conUsuario && (
        <Alternar
          etiqueta="Alcance"
          valor={alcance}
          onCambio={onAlcance}
          opciones={[
            { id: 'mi_caja', texto: 'Mi Caja', pista: `Filtrar solo propinas cobradas por ${nombreActivo || 'tu usuario'}` },
            { id: 'todos', texto: 'Todos' },
          ]}
        />
      )}
      <SelectorPeriodo startDate={desde} endDate={hasta} onChange={onFechas} />
      {presets.map((p) => (
        <button key={p.etiqueta} type="button" className={BOTON} onClick={() => onFechas(p.desde, p.hasta)}>
          {p.etiqueta}
        </button>
      ))}
      <div className="ml-auto flex items-center gap-2">
        <button type="button" title="Actualizar propinas" aria-label="Actualizar" className={BOTON} disabled={cargando} onClick={onActualizar}>
          <RefreshCw size={16} aria-hidden="true" className={cargando ? 'animate-spin' : ''} />
          Actualizar
        </button>
        <button type="button" className={`${BOTON} text-red-400`} onClick={onSalir}>
          <LogOut size={16} aria-hidden="true" />
          Salir
        </button>
      </div>
    </header>
  );
}
