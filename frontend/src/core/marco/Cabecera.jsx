// The header: menu, view tabs, rate, and the frame's actions.
import { Bell, CircleHelp, Download, Menu, RefreshCw, ShoppingCart, User } from 'lucide-react';
import SelectorTema from '../temas/SelectorTema.jsx';
import { formatoTasa } from './tasa.js';

const botonAccion = 'btn-tactile flex shrink-0 items-center gap-2 rounded-xl border border-borde bg-elevado px-3 py-2 text-sm font-semibold hover:border-indigo-500/60 disabled:opacity-60';

// `pestanas`: {id, etiqueta, insignia?: {valor, etiqueta}} of the views
// shown as tabs.
export default function Cabecera({
  pestanas, vista, onVista, tasa, infoActualizacion, onActualizar, sincronizando, onSincronizar,
  onGuia, temaProps, alertasPago, onAlertas, cajero, onMenu, onCarrito, conBarra,
}) {
  const tasaTexto = formatoTasa(tasa);
  return (
    <header className={`flex shrink-0 items-center gap-2 whitespace-nowrap px-3 py-1.5 lg:px-4 xl:gap-3 ${conBarra ? 'border-b border-borde bg-panel' : ''}`}>
      <button type="button" aria-label="Menú Principal" onClick={onMenu} className="btn-tactile flex shrink-0 items-center gap-2 rounded-xl px-2 py-2 hover:bg-elevado">
        <Menu size={22} />
        <span className="hidden text-lg font-extrabold tracking-tight sm:inline">Tarvo POS</span>
      </button>

      <nav aria-label="Vistas" className="flex shrink-0 gap-1 rounded-xl border border-borde bg-pozo p-0.5">
        {pestanas.map((p) => (
          <button
            key={p.id}
            type="button"
            aria-current={vista === p.id ? 'page' : undefined}
            onClick={() => onVista(p.id)}
            className={`btn-tactile flex items-center gap-2 rounded-lg px-3 py-1.5 text-sm font-semibold lg:px-4 ${vista === p.id ? 'bg-indigo-600 text-white shadow' : 'text-suave hover:text-texto'}`}
          >
            {p.etiqueta}
            {p.insignia && (
              <span aria-label={p.insignia.etiqueta} className="rounded-full bg-amber-500 px-1.5 text-xs font-bold text-black">{p.insignia.valor}</span>
            )}
          </button>
        ))}
      </nav>

      <p title={`Tasa oficial de cambio en POS: Bs ${tasaTexto}`} className="hidden shrink-0 items-center gap-1.5 rounded-xl border border-borde bg-pozo px-3 py-2 text-sm md:flex">
        <span className="text-suave">Tasa:</span>
        <span className="font-bold text-emerald-400 tabular-nums">Bs {tasaTexto}</span>
      </p>

      <div className="ml-auto flex min-w-0 items-center gap-2">
        {infoActualizacion?.has_update && (
          <button type="button" title={`Nueva versión ${infoActualizacion.latest_version} disponible`} onClick={onActualizar} className={`${botonAccion} border-indigo-500/60 text-indigo-400`}>
            <Download size={16} />
            <span>{`Actualizar (v${infoActualizacion.latest_version})`}</span>
          </button>
        )}
        <button type="button" title="Sincronizar métodos de pago, catálogo y configuración desde Tarvo Web" disabled={sincronizando} onClick={onSincronizar} className={botonAccion}>
          <RefreshCw size={16} className={sincronizando ? 'animate-spin' : ''} />
          <span className="hidden xl:inline">{sincronizando ? 'Sincronizando...' : 'Sincronizar'}</span>
        </button>
        <button type="button" title="Guía interactiva de esta pantalla (o presiona F1)" onClick={onGuia} className={botonAccion}>
          <CircleHelp size={16} />
          <span className="hidden xl:inline">Guía</span>
        </button>
        <SelectorTema {...temaProps} />
        {alertasPago > 0 && (
          <button type="button" aria-label={`Alertas de pago: ${alertasPago}`} onClick={onAlertas} className={`${botonAccion} border-amber-500/60 text-amber-400`}>
            <Bell size={16} className="animate-pulse" />
            <span>{alertasPago}</span>
          </button>
        )}
        {cajero && (
          <span title={cajero.nombre} className="hidden min-w-16 max-w-48 shrink items-center gap-2 rounded-xl border border-borde bg-pozo px-3 py-2 text-sm font-semibold lg:flex">
            <User size={16} className="shrink-0 text-indigo-400" />
            <span className="truncate">{cajero.nombre}</span>
          </span>
        )}
        <button type="button" aria-label="Ver carrito" onClick={onCarrito} className={`${botonAccion} lg:hidden`}>
          <ShoppingCart size={16} />
        </button>
      </div>
    </header>
  );
}
